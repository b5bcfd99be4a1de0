#pragma once
#include "platform/services/InputSource.h"

// Counts real seconds without input while a screen is at rest; a frame with input, or one
// when the screen is busy (another scene, a dialogue open), starts the count again.
class IdleTimer {
public:
    explicit IdleTimer(float seconds) : seconds_(seconds) {}
    // True on the one frame the count reaches its seconds.
    bool tick(float realDt, bool input, bool atRest) {
        if (input || !atRest || !(realDt >= 0)) {
            idle_ = 0;
            return false;
        }
        const bool before = idle_ >= seconds_;
        idle_ += realDt;
        return !before && idle_ >= seconds_;
    }
    void reset() { idle_ = 0; }
    float idle() const { return idle_; }

    // Anything a player does on a device: a finger or the mouse, a key, a pad button or stick.
    static bool anyInput(const InputFrame& f) {
        if (!f.touches.empty() || !f.keysDown.empty() || !f.padDown.empty()) return true;
        // Sticks rest near 0 and triggers at 0; a little drift is no one's hand.
        for (float a : f.axes)
            if (a > 0.3f || a < -0.3f) return true;
        return false;
    }

private:
    float seconds_;
    float idle_ = 0;
};
