#pragma once
#include "platform/core/Math.h"

// World-space bounds, the broad phase's unit.
struct Aabb {
    vec3 min{0}, max{0};
};
