#pragma once
#include "platform/physics/Collider.h"

// Sphere: radius scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    Aabb worldBounds() const override;
    vec3 worldCenter() const;
    float worldRadius() const;
};
