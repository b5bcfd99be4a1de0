#pragma once
#include "platform/core/Input.h"

struct RenderList;

// Screen furniture that belongs to no scene: ad cards, the help and frame-time panels, toasts.
// Overlays see every touch before the scene's widgets and are drawn above them, in the order
// they were added to the engine.
class Overlay {
public:
    virtual ~Overlay() = default;
    // True when the overlay took the touch (the scene's widgets and the world then skip it).
    virtual bool touch(const Touch&, vec2 /*screenSize*/) { return false; }
    // Once a frame, after the scene's own UI has been put in the list.
    virtual void draw(RenderList&) {}
    // Real seconds once a frame, while the engine runs (also when the time scale is 0).
    virtual void tick(float /*realDt*/) {}
};
