#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

// Screen coordinates are pixels with the origin at the top left, as pointer events report them.
enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int id = 0;  // stable while the finger is down; the mouse is finger 0
    TouchPhase phase = TouchPhase::Began;
    vec2 position{0};
    bool overUi = false;  // set by the engine: a widget lies under it (the world ignores it)
};

// Keys the game reacts to, whatever the keyboard layout.
enum class Key : uint8_t { Up, Down, Left, Right, W, A, S, D, Tab, Space, C, Escape, Enter, F1, F3, F11, Count };

// Gamepad, as a standard controller maps it.
enum class PadButton : uint8_t { A, B, X, Y, Start, Back, Count };
enum class PadAxis : uint8_t { LeftX, LeftY, LeftTrigger, RightTrigger, Count };

// Everything a device reported since the last poll.
struct InputFrame {
    std::vector<Touch> touches;  // in the order they happened
    std::vector<Key> keysDown, keysUp;
    std::vector<PadButton> padDown, padUp;
    float axes[static_cast<int>(PadAxis::Count)] = {};  // -1..1, triggers 0..1; latest values
    vec2 screenSize{1280, 720};
    bool quit = false;  // the window was closed
};
