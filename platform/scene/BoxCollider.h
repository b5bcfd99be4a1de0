#pragma once
#include "platform/scene/Collider.h"

class Registry;

// Oriented box: `size` in the object's local frame, turned and scaled with it.
class BoxCollider : public Collider {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    vec3 size{1};
    Aabb worldBounds() const override;
    ShapeDef shapeDef() const override;
    vec3 worldCenter() const;
    // Half extents along the object's own axes, after its scale (never negative).
    vec3 worldHalfSize() const;
};
