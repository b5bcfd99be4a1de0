/*
 * Clamps the fill to 0..1; NaN and both infinities become 0.
 */
#include "platform/ui/Image.h"

#include <cmath>

void Image::setFillAmount(float f) { fillAmount = std::isfinite(f) ? (f > 0 ? (f < 1 ? f : 1.f) : 0.f) : 0.f; }
