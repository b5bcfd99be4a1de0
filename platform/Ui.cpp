#include "platform/Ui.h"

namespace {
void runAll(const std::vector<Binding>& bindings) {
    for (const auto& b : bindings) b.invoke();
}
}  // namespace

bool Button::press() {
    if (!interactable || !isActiveAndEnabled()) return false;
    runAll(onClick);
    auto copy = listeners;  // a listener may unsubscribe itself
    for (auto& l : copy) l();
    return true;
}

void Slider::setValue(float v) {
    float c = clamp01(v);
    if (c == value_) return;
    value_ = c;
    runAll(onValueChanged);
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
