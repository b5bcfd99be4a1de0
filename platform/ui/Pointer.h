#pragma once
#include "platform/core/Math.h"

struct InputFrame;

// The single pointer most screens care about, derived each frame from the touches: on a touch
// screen it follows the first finger, with a mouse it is the mouse.
class Pointer {
public:
    // Pixels, origin top left; stays where it was last seen while nothing touches.
    vec2 position() const { return position_; }
    // A finger (or the button) went down this frame.
    bool down() const { return down_; }
    // A finger is on the screen after this frame's events.
    bool held() const { return held_; }
    vec2 screenSize() const { return screenSize_; }

    void update(const InputFrame& frame);

private:
    vec2 position_{0};
    vec2 screenSize_{1280, 720};
    bool down_ = false;
    bool held_ = false;
    int finger_ = -1;  // the finger being followed, -1 for none
};
