#pragma once
#include "platform/core/Input.h"

// A device of player input, polled once at the start of every frame.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void poll(InputFrame& out) = 0;
};

// Adds to what the input device reported, before the frame reads it (the demo's fingers).
class InputFilter {
public:
    virtual ~InputFilter() = default;
    virtual void filter(InputFrame& frame) = 0;
};

// Headless: hands out what a test or the autopilot queued, one frame's worth per poll.
class ScriptedInput : public InputSource {
public:
    explicit ScriptedInput(vec2 screenSize = {1280, 720}) : screen_(screenSize) {}
    void poll(InputFrame& out) override;

    void touch(TouchPhase phase, vec2 position, int id = 0) { next_.touches.push_back({id, phase, position}); }
    void keyDown(Key k) { next_.keysDown.push_back(k); }
    void keyUp(Key k) { next_.keysUp.push_back(k); }
    void padDown(PadButton b) { next_.padDown.push_back(b); }
    void padUp(PadButton b) { next_.padUp.push_back(b); }
    void axis(PadAxis a, float v) { axes_[static_cast<int>(a)] = v; }
    void setScreenSize(vec2 s) { screen_ = s; }

private:
    InputFrame next_;
    float axes_[static_cast<int>(PadAxis::Count)] = {};
    vec2 screen_;
};
