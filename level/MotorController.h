#pragma once
#include "platform/paths/PathFollower.h"
#include "platform/paths/RoutePath.h"

// The bus's path follower: takes the shared bus speed each frame, then advances as usual.
class MotorController : public PathFollower {
public:
    void update(float dt) override;
};
