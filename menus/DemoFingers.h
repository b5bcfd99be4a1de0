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

// The engine's input device with the demo's fingers added (ids from kFirstFinger on) to what it reports: a press is a
// tap at the button's centre, a slide a finger held on the slider at the value's point.
class DemoFingers : public InputSource, public Autopilot::Hands {
public:
    static constexpr int kFirstFinger = 1000;
    DemoFingers(Engine& engine, std::shared_ptr<InputSource> device) : engine_(engine), device_(std::move(device)) {}
    void poll(InputFrame& out) override {
        device_->poll(out);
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
        const bool down = engine_.ui().held(s);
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
    Engine& engine_;
    std::shared_ptr<InputSource> device_;
    std::vector<Touch> queued_;
    std::map<const Slider*, int> ids_;
    vec2 screen_{1280, 720};
    bool playerInput_ = false;
};
