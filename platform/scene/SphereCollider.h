#pragma once
#include "platform/scene/Collider.h"

class Registry;

// Sphere: radius scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    float radius = 0.5f;
    Aabb worldBounds() const override;
    ShapeDef shapeDef() const override;
    vec3 worldCenter() const;
    float worldRadius() const;
};
