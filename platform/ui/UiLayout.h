#pragma once
#include "platform/core/Math.h"

class GameObject;
class Widget;

// A screen rectangle in pixels, origin top left.
struct ScreenRect {
    vec2 min{0}, max{0};
    bool contains(vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    vec2 center() const { return (min + max) * 0.5f; }
    vec2 size() const { return max - min; }
};

// Where widgets sit on a screen. Authored values are Y-up reference units with the pivot at
// the centre: anchors are fractions of the parent rectangle (0,0 bottom left), the anchored
// position an offset from the anchors' centre, the size added to the anchors' spread. An object
// without a widget passes its parent's rectangle on to its children.
class UiLayout {
public:
    // The widget's rectangle on a screen of this size (pixels, origin top left).
    static ScreenRect rectOf(const GameObject& obj, vec2 screenSize);
    // Screen pixels per reference unit for the object's canvas (or the default one).
    static float scaleOf(const GameObject& obj, vec2 screenSize);
};
