#pragma once
#include <functional>
#include <map>
#include <string>

#include "platform/services/InputSource.h"

// Player input from the page: the canvas's touch points (each finger its own id, several at once),
// the mouse as finger 0, the keyboard by key position (any layout) and standard-mapped gamepads.
// Positions are drawing-buffer pixels: CSS pixels times the device pixel ratio, as the canvas is
// drawn. Events arrive between frames and are handed out whole at the next poll.
class WebInput : public InputSource {
public:
    // `canvas`: the CSS selector of the canvas. `gesture` runs inside each event a browser counts
    // as the player's own (a finger lifted, a click, a key), where a page may start its sound.
    WebInput(std::string canvas, std::function<void()> gesture);
    ~WebInput() override;
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    void poll(InputFrame& out) override;
    // The drawing buffer's size, set by the app when the canvas changes size.
    void setScreen(vec2 pixels, float pixelRatio) {
        screen_ = pixels;
        ratio_ = pixelRatio;
    }

    // What an event handler does, callable without a browser event (pixel positions).
    void fingerDown(long browserId, vec2 p);
    void fingerMoved(long browserId, vec2 p);
    void fingerUp(long browserId, vec2 p, bool cancelled);
    void mouse(TouchPhase phase, vec2 p);
    // A key by its DOM `code` ("ArrowUp", "KeyW", ...); false for a key the game has no use for.
    bool key(const char* code, bool down, bool repeat);
    static bool keyOf(const std::string& code, Key& out);
    void gesture() {
        if (gesture_) gesture_();
    }
    float pixelRatio() const { return ratio_; }

private:
    void pollPads();

    std::string canvas_;
    std::function<void()> gesture_;
    InputFrame next_;
    vec2 screen_{1280, 720};
    float ratio_ = 1;
    bool mouseDown_ = false;
    std::map<long, int> fingers_;  // browser touch identifier -> our touch id
    int nextFinger_ = 1;
    std::map<int, unsigned> padButtons_;  // pad index -> buttons held last poll (bit per PadButton)
    float axes_[static_cast<int>(PadAxis::Count)] = {};
};
