#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/Collider.h"
#include "platform/ui/WorldPointer.h"

class Registry;

class LevelSelection;

// Taps on the level map's markers: a marker tapped inside the map's touch region is handed to
// the level selection by its number. Sits on the map, so the taps of all its markers reach it.
class MapEventsHandling : public Component, public PointerDownHandler {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    // The world rectangle where taps and drags on the map count (the rest of the view lies
    // under the screen's buttons).
    static bool inTouchRegion(vec3 p) { return p.x < 5 && p.y > -4.21f && p.y < 2.6f; }

    // Runtime.
    Ref<LevelSelection> level_selection;
    Ref<Collider> hit;  // the collider of the last ray hit
    int level = -1;

    void start() override;
    void onPointerDown(const PointerEvent& e) override;
};
