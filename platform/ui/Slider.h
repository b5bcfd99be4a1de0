#pragma once
#include <functional>
#include <vector>

#include "platform/core/Binding.h"
#include "platform/ui/Widget.h"

class Registry;

// A 0..1 control the player drags (throttle, steering).
class Slider : public Widget {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    std::vector<Binding> onValueChanged;
    std::vector<Binding> onRelease;  // the player lifts the finger
    std::vector<std::function<void()>> releaseListeners;

    // Authored start value; read until the value is first set.
    float initialValue = 0;

    float value() const { return set_ ? value_ : clamp01(initialValue); }
    // Set by code, clamped to 0..1 (not a number: ignored). Change bindings run when the value
    // changes, as when the player moves it.
    void setValue(float v);
    // The player drags the handle to `v`; false while hidden, disabled or not interactable.
    bool drag(float v);
    // The player lets go; same conditions as drag.
    bool release();

private:
    static float clamp01(float v) { return v > 0 ? (v < 1 ? v : 1.f) : 0.f; }
    float value_ = 0;
    bool set_ = false;  // code or the player has set it; other components may do so before awake
};
