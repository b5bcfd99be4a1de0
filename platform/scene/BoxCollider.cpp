/*
 * Derives world-space center, half extents and bounds from a box kept in its object's local frame,
 * and registers its fields for scene files.
 */
#include "platform/scene/BoxCollider.h"

#include "platform/core/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/physics/Aabb.h"
#include "platform/scene/Collider.h"

vec3 BoxCollider::worldCenter() const { return gameObject().transformPoint(center); }

vec3 BoxCollider::worldHalfSize() const { return glm::abs(size * gameObject().lossyScale()) * 0.5f; }

Aabb BoxCollider::worldBounds() const {
    vec3 c = worldCenter();
    vec3 h = worldHalfSize();
    glm::mat3 r = glm::mat3_cast(gameObject().rotation());
    // Sums each turned axis's reach: half size (2, 1, 1) turned 90 degrees about y gives e = (1,
    // 1, 2).
    vec3 e = glm::abs(r[0]) * h.x + glm::abs(r[1]) * h.y + glm::abs(r[2]) * h.z;
    return {c - e, c + e};
}

// Center and size go out unscaled, in local units.
ShapeDef BoxCollider::shapeDef() const {
    ShapeDef d;
    d.kind = ShapeKind::Box;
    d.center = center;
    d.size = size;
    d.trigger = isTrigger;
    return d;
}

void BoxCollider::bind(Registry& r) {
    r.add<BoxCollider>("BoxCollider")
        .field("isTrigger", &BoxCollider::isTrigger)
        .field("center", &BoxCollider::center)
        .field("size", &BoxCollider::size);
}
