#include "platform/Ui.h"

#include <cmath>

namespace {
void runAll(const std::vector<Binding>& bindings) {
    // Destruction waits for the end of the frame, so the list outlives a binding that removes the widget.
    for (const auto& b : bindings) b.invoke();
}
}  // namespace

void Image::setFillAmount(float f) { fillAmount = std::isfinite(f) ? (f > 0 ? (f < 1 ? f : 1.f) : 0.f) : 0.f; }

bool Button::press() {
    if (!interactable || !isActiveAndEnabled()) return false;
    runAll(onClick);
    auto copy = listeners;  // a listener may unsubscribe itself
    for (auto& l : copy) l();
    return true;
}

void Slider::setValue(float v) {
    if (std::isnan(v)) return;
    float c = clamp01(v);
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
    auto copy = releaseListeners;
    for (auto& l : copy) l();
    return true;
}
