#pragma once
#include <map>
#include <memory>
#include <vector>

#include "level/Autopilot.h"
#include "menus/IdleTimer.h"
#include "platform/runtime/Engine.h"
#include "platform/services/InputSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"

// The demo's fingers, added (ids from kFirstFinger on) to what the input device reports: a press is a tap at the
// button's centre, a slide a finger held on the slider at the value's point. An engine's input filter (EngineConfig).
class DemoFingers : public InputFilter, public Autopilot::Hands {
public:
    static constexpr int kFirstFinger = 1000;
    void filter(InputFrame& out) override {
        playerInput_ = IdleTimer::anyInput(out);
        screen_ = out.screenSize;
        out.touches.insert(out.touches.end(), queued_.begin(), queued_.end());
        queued_.clear();
    }
    void press(Button& b) override {
        const vec2 at = UiLayout::rectOf(b.gameObject(), screen_).center();
        queued_.push_back({kFirstFinger, TouchPhase::Began, at});
        queued_.push_back({kFirstFinger, TouchPhase::Ended, at});
    }
    void slide(Slider& s, float value, bool release) override {
        auto [it, fresh] = ids_.try_emplace(&s, kFirstFinger + 1 + static_cast<int>(ids_.size()));
        const vec2 at = UiInput::sliderPoint(s, value, screen_);
        const bool down = s.engine().ui().held(s);
        queued_.push_back({it->second, down ? TouchPhase::Moved : TouchPhase::Began, at});
        if (release) queued_.push_back({it->second, TouchPhase::Ended, at});
    }
    // Lifts every finger (their sliders go with the scene).
    void clear() {
        queued_.clear();
        ids_.clear();
    }
    bool playerInput() const { return playerInput_; }

private:
    std::vector<Touch> queued_;
    std::map<const Slider*, int> ids_;
    vec2 screen_{1280, 720};
    bool playerInput_ = false;
};
