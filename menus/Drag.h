#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/scene/Collider.h"

class Registry;

// Drags the level map's background (and the markers on it) with a finger that went down on it
// inside the map's touch region, within fixed bounds.
class Drag : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    static constexpr float kCastRadius = 0.3f;
    static constexpr float kMinX = -10, kMaxX = 6, kMinY = -6, kMaxY = 6;

    // Runtime.
    Ref<GameObject> gameObjectTodrag;
    vec3 GOcenter{0};
    vec3 touchPosition{0};
    vec3 offset{0};
    vec3 newGOCenter{0};
    Ref<Collider> hit;  // the collider of the last sphere-cast hit
    bool draggingMode = false;

    void update(float dt) override;
};
