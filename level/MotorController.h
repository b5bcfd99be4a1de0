#pragma once
#include "platform/paths/PathFollower.h"
#include "platform/paths/RoutePath.h"

class Registry;

// The bus's path follower: takes the shared bus speed each frame, then advances as usual.
class MotorController : public PathFollower {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    void update(float dt) override;
};
