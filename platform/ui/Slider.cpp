/*
 * Keeps the slider's value within 0..1 and reports changes: drags use the same setter as code
 * does, and a release runs its bindings before its listeners.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/ui/Bindings.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Widget.h"
#include "platform/ui/WidgetBinding.h"

void Slider::setValue(float v) {
    if (std::isnan(v)) return;
    float c = clamp01(v);
    // Compared with value(), so a first set that equals the clamped initialValue runs no bindings.
    bool changed = c != value();
    value_ = c;
    set_ = true;
    if (changed) runAll(onValueChanged);
}

bool Slider::drag(float v) {
    if (!interactable || !isActiveAndEnabled()) return false;
    setValue(v);
    return true;
}

bool Slider::release() {
    if (!interactable || !isActiveAndEnabled()) return false;
    runAll(onRelease);
    // Looping over a copy lets a listener change releaseListeners without invalidating the loop.
    auto copy = releaseListeners;
    for (auto& l : copy) l();
    return true;
}

void Slider::bind(Registry& r) {
    bindWidget<Slider>(r, "Slider")
        .field("value", &Slider::initialValue)
        .field("onValueChanged", &Slider::onValueChanged)
        .field("onRelease", &Slider::onRelease);
}
