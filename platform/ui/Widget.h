#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

// Screen widgets with their state; the desktop renderer draws them, headless they are just state.
// Placement on a canvas: anchors (0..1 of the parent rectangle) plus a pixel offset and size.
class Widget : public Component {
public:
    vec2 anchorMin{0.5f}, anchorMax{0.5f};  // fractions of the parent rectangle
    vec2 anchoredPosition{0};               // pixels from the anchor point
    vec2 size{100, 100};                    // pixels (added to the anchor spread)
    Color color{};
    bool interactable = true;
    // Takes pointers: the topmost such widget under a finger gets it, and passes it up to the
    // nearest button or slider at or above it (a label inside a button); a backdrop without
    // one swallows it, so nothing beneath a panel is touched through it.
    bool raycastTarget = true;
};
