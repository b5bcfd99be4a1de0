/*
 * Keeps an image's fill within range and registers its scene fields.
 */
#include "platform/ui/Image.h"

#include <cmath>
#include "platform/scene/Registry.h"
#include "platform/ui/Widget.h"
#include "platform/ui/WidgetBinding.h"

// NaN and both infinities give 0, so positive infinity empties the image.
void Image::setFillAmount(float f) { fillAmount = std::isfinite(f) ? (f > 0 ? (f < 1 ? f : 1.f) : 0.f) : 0.f; }

void Image::bind(Registry& r) {
    bindWidget<Image>(r, "Image").field("sprite", &Image::sprite).field("fillAmount", &Image::fillAmount);
}
