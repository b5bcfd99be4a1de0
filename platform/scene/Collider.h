#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Aabb.h"
#include "platform/physics/Shapes.h"

class PhysicsWorld;

// A trigger or solid volume on an object, moved by the object's transform.
class Collider : public Component {
public:
    Collider() { watchesHooks_ = true; }
    ~Collider() override;

    // Shape fields. The world takes them at its first step after the collider joins; after
    // changing them on a collider already in a world, call shapeChanged().
    bool isTrigger = false;
    vec3 center{0};  // in the object's local frame
    void shapeChanged();

    void onEnable() override;
    void onDisable() override;

    virtual Aabb worldBounds() const = 0;
    // Its shape fields as the physics space takes them.
    virtual ShapeDef shapeDef() const = 0;

    int proxy = -1;  // slot in the physics world, owned by it

    // The world this collider is registered in, if any.
    PhysicsWorld* world() const { return world_; }

protected:
    void objectHooksChanged() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
};
