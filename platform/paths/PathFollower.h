#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/paths/RoutePath.h"

class Registry;

// Carries its object along a route path at a signed speed (units per second; the sign is the
// direction of travel), turned along the path's forward direction (reversing keeps the nose
// forward); clamped at the ends of an open path, wrapping round a loop. `MaxSpeed` caps the
// magnitude. Removing the component leaves the object where it is, free of the path.
class PathFollower : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<RoutePath> path;
    float speed = 0;
    float MaxSpeed = 30;
    float distance = 0;  // position along the path; the authored value is the start position
    bool alignRotation = true;

    void start() override;
    // Advances by speed x dt and poses the object; subclasses set `speed` first, then call this.
    void update(float dt) override;
    // Sets the position along the path and poses the object at once. Before the first frame it
    // is the initial position; the order against this component's own start does not matter.
    void placeAt(float d);
    // Distance along the path of the point nearest `world`, then placeAt it.
    void placeNear(vec3 world);

private:
    bool ready() const;
    void applyPose();
};
