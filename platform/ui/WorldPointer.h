#pragma once
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class Collider;
class GameObject;
class Scene;
struct InputFrame;

// A finger that went down on the world (not on a widget), as its handlers see it.
struct PointerEvent {
    int finger = 0;
    vec2 screenPosition{0};  // pixels, origin top left
    Ref<Collider> collider;  // the first collider under it
    vec3 point{0};           // where the ray met that collider
    float distance = 0;
};

// Taps on scene objects. A component that inherits this gets the pointer-down of a finger that
// lands on its object's collider or on a collider of any object beneath it, so one handler on a
// parent can serve all its children.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEvent& e) = 0;
};

// Run by the engine right after the widgets have seen the frame's touches: each touch that
// began off the widgets is cast from the main camera, and the nearest object at or above the
// hit collider with live handlers gets it (all of that object's handlers, in component order).
class WorldPointer {
public:
    static void dispatch(Scene& scene, const InputFrame& frame);
};
