/*
 * Registers the built-in colliders and UI widgets, so that scene files can create them by name and
 * fill their fields. Each field call ties a JSON key to a member and picks the reader from the
 * member's type.
 */
#include "platform/Registry.h"
#include "platform/Ui.h"
#include "platform/physics/Collider.h"

namespace {
// Adds the fields the widgets share and returns the builder, so that callers can chain their own.
// The returned copy still refers to the same registry entry.
template <class W>
TypeBuilder<W> widget(Registry& r, const char* name) {
    auto b = r.add<W>(name);
    b.field("anchorMin", &W::anchorMin)
        .field("anchorMax", &W::anchorMax)
        .field("anchoredPosition", &W::anchoredPosition)
        .field("size", &W::size)
        .field("color", &W::color)
        .field("interactable", &W::interactable);
    return b;
}
}  // namespace

// Engine components the scene files may name.
void registerPlatformTypes(Registry& r) {
    r.add<BoxCollider>("BoxCollider")
        .field("isTrigger", &BoxCollider::isTrigger)
        .field("center", &BoxCollider::center)
        .field("size", &BoxCollider::size);
    r.add<SphereCollider>("SphereCollider")
        .field("isTrigger", &SphereCollider::isTrigger)
        .field("center", &SphereCollider::center)
        .field("radius", &SphereCollider::radius);
    widget<Text>(r, "Text").field("text", &Text::text).field("fontSize", &Text::fontSize);
    widget<Image>(r, "Image").field("sprite", &Image::sprite).field("fillAmount", &Image::fillAmount);
    widget<RawImage>(r, "RawImage").field("texture", &RawImage::texture);
    widget<Button>(r, "Button").field("onClick", &Button::onClick);
    // The key "value" is written to initialValue; the two names differ on purpose of the mapping,
    // so renaming either breaks the link.
    widget<Slider>(r, "Slider")
        .field("value", &Slider::initialValue)
        .field("onValueChanged", &Slider::onValueChanged)
        .field("onRelease", &Slider::onRelease);
}
