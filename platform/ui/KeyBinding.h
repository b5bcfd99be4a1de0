#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"

class Registry;

// Authored on a button or slider: the keys, pad buttons and pad axis that work it, so the
// keyboard and a gamepad act through the same widget a finger does (KeyboardControls).
//   press: clicks the button          step: moves the slider by `amount` (a throttle notch)
//   hold:  holds the slider at `amount` while the key is down, then lets go (steering)
//   flip:  throws the slider to its other end and lets go (the gear lever)
// An axis counts as pressed while it is pushed past half way in the direction of `axisSign`.
class KeyBinding : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    KeyBinding() { findable_ = true; }
    enum class Action { Press, Step, Hold, Flip };
    std::vector<std::string> keys;     // names as in KeyboardControls::keyName: "Up", "W", "Escape"
    std::vector<std::string> buttons;  // pad buttons: "A", "B", "X", "Y", "Start", "Back"
    std::string axis;                  // "LeftX", "LeftY", "LeftTrigger", "RightTrigger"
    float axisSign = 1;
    Action action = Action::Press;
    float amount = 0.1f;
    // The player may set this binding's keys in the settings (stored under this name); empty:
    // the keys are as authored.
    std::string bindingName;
};
