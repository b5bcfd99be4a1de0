/*
 * Places a sphere in the world through its object's transform, and describes it to scene files and
 * as a shape definition.
 */
#include "platform/scene/SphereCollider.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/physics/Aabb.h"
#include "platform/scene/Collider.h"

vec3 SphereCollider::worldCenter() const { return gameObject().transformPoint(center); }

float SphereCollider::worldRadius() const {
    // Absolute values keep mirrored axes from losing the maximum: scale (1, -3, 2) with radius 0.5
    // gives 1.5.
    vec3 s = glm::abs(gameObject().lossyScale());
    return std::abs(radius) * std::max({s.x, s.y, s.z});
}

Aabb SphereCollider::worldBounds() const {
    vec3 c = worldCenter();
    vec3 e(worldRadius());
    return {c - e, c + e};
}

// Center and radius go out as stored, without the object's transform.
ShapeDef SphereCollider::shapeDef() const {
    ShapeDef d;
    d.kind = ShapeKind::Sphere;
    d.center = center;
    d.radius = radius;
    d.trigger = isTrigger;
    return d;
}

void SphereCollider::bind(Registry& r) {
    r.add<SphereCollider>("SphereCollider")
        .field("isTrigger", &SphereCollider::isTrigger)
        .field("center", &SphereCollider::center)
        .field("radius", &SphereCollider::radius);
}
