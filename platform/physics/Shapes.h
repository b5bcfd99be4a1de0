#pragma once
#include "platform/core/Math.h"
#include "platform/physics/Aabb.h"

class Collider;

// World-space shape of one collider, as the overlap tests and casts use it.
struct WorldShape {
    vec3 c{0};
    vec3 axis[3]{vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1)};  // box axes, unit length
    vec3 half{0};                                               // box half extents
    float radius = 0;
    bool sphere = false;
    bool trigger = false;
    bool valid = false;   // false for non-finite transforms: such a collider touches nothing
    bool turned = false;  // axes other than the world's
    Aabb bounds;
};

namespace shapes {

bool finite(vec3 v);
// The collider's shape where its object stands now.
WorldShape of(const Collider& c, bool sphere);
void compute(const Collider& c, bool sphere, WorldShape& out);
// Touching counts.
bool overlap(const WorldShape& a, const WorldShape& b);
// Closest point of an oriented box to p.
vec3 closestOnBox(vec3 c, const vec3 axis[3], vec3 half, vec3 p);

}  // namespace shapes
