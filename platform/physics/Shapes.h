#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/physics/Aabb.h"
#include "platform/physics/Lanes.h"

enum class ShapeKind : uint8_t { Box, Sphere };

// What a shape is, in its body's frame; the body's pose is given apart (PhysicsSpace::move).
struct ShapeDef {
    ShapeKind kind = ShapeKind::Box;
    vec3 center{0};
    vec3 size{1};         // a box's, before the body's scale
    float radius = 0.5f;  // a sphere's, scaled by the largest axis of the body's scale
    bool trigger = false;
    // Two shapes meet only when each one's layer is in the other's mask.
    uint32_t layer = 1;
    uint32_t mask = ~uint32_t{0};
};

// A shape's own fields, as the physics space keeps them between moves: 32 bytes, what a move reads.
struct LocalShape {
    F4 center{};
    F4 size{};  // a box's in lanes 0-2; lane 3 a sphere's radius (zero for a box)
    float radius() const { return size[3]; }
};

// World-space shape of one shape, as the overlap tests and casts use it.
struct WorldShape {
    vec3 c{0};
    vec3 axis[3]{vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1)};  // box axes, unit length
    vec3 half{0};                                               // box half extents
    float radius = 0;
    bool sphere = false;
    bool valid = false;   // false for non-finite transforms: such a shape touches nothing
    bool turned = false;  // axes other than the world's
    Aabb bounds;
};

namespace shapes {

bool finite(vec3 v);
// Both finite, without a branch a component: x - x is 0 for a finite x and NaN otherwise.
inline bool bothFinite(vec3 a, vec3 b) {
    vec3 d = (a - a) + (b - b);
    return d.x == 0 && d.y == 0 && d.z == 0;
}
inline bool isSquare(quat r) { return all(F4{r.x, r.y, r.z, r.w} == F4{0, 0, 0, 1}); }

// A shape square to the world at `pos` and `scale`: its centre, and how far it reaches from
// it along each world axis (a sphere's radius, a box's half size). Returns whether all of it is
// finite. Inline: moving shapes take this on every move.
inline bool squareAt(const LocalShape& l, bool sphere, F4 pos, F4 scale, F4& c, F4& reach) {
    c = pos + scale * l.center;
    if (sphere) {
        const F4 a = abs4(scale);
        const float r = std::abs(l.radius()) * std::max({a[0], a[1], a[2]});
        reach = F4{r, r, r, 0};
    } else {
        reach = abs4(l.size * scale) * 0.5f;
    }
    const F4 d = (c - c) + (reach - reach);  // 0 where finite, NaN elsewhere
    return all(d == 0);
}

LocalShape localOf(const ShapeDef& def);
// The shape where its body stands.
void computeAt(const LocalShape& l, bool sphere, vec3 pos, quat rot, vec3 scale, WorldShape& out);
// Touching counts.
bool overlap(const WorldShape& a, const WorldShape& b);
// Closest point of an oriented box to p.
vec3 closestOnBox(vec3 c, const vec3 axis[3], vec3 half, vec3 p);

}  // namespace shapes
