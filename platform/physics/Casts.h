#pragma once
#include "platform/core/Math.h"
#include "platform/physics/Shapes.h"

struct Ray {
    vec3 origin{0};
    vec3 direction{0, 0, 1};  // unit length
};

// Where a cast met a shape.
struct CastHit {
    vec3 point{0};
    vec3 normal{0};
    float distance = 0;
};

namespace casts {

// Where a ray (unit direction) first enters the shape; false when it misses or starts inside.
bool ray(const Ray& r, const WorldShape& s, CastHit& hit);
// Where a sphere swept along the ray first touches the shape; false when it misses or
// overlaps the shape at the start.
bool sphere(const Ray& r, float radius, const WorldShape& s, CastHit& hit);

}  // namespace casts
