#pragma once
#include "platform/Component.h"
#include "platform/Math.h"

class PhysicsWorld;

struct Aabb {
    vec3 min{0}, max{0};
};

// A trigger or solid volume on an object, moved by the object's transform.
class Collider : public Component {
public:
    bool isTrigger = false;
    vec3 center{0};  // in the object's local frame

    void onEnable() override;
    void onDisable() override;

    virtual Aabb worldBounds() const = 0;

    int proxy = -1;  // slot in the physics world, owned by it

    // The world this collider is registered in, if any.
    PhysicsWorld* world() const { return world_; }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
};

// Oriented box: `size` in the object's local frame, turned and scaled with it.
class BoxCollider : public Collider {
public:
    vec3 size{1};
    Aabb worldBounds() const override;
    vec3 worldCenter() const;
    // Half extents along the object's own axes, after its scale (never negative).
    vec3 worldHalfSize() const;
};

// Sphere: radius scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    Aabb worldBounds() const override;
    vec3 worldCenter() const;
    float worldRadius() const;
};
