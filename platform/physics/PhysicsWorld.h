#pragma once
#include <limits>
#include <optional>
#include <vector>

#include "platform/Math.h"
#include "platform/physics/Collider.h"

struct Ray {
    vec3 origin{0};
    vec3 direction{0, 0, 1};  // unit length
};

struct RaycastHit {
    Collider* collider = nullptr;
    vec3 point{0};
    vec3 normal{0};
    float distance = 0;
};

// Trigger contacts and casts over the colliders of one scene.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    // Colliders join when enabled on an active object and leave when disabled, deactivated or
    // destroyed; leaving ends each of their contacts with an exit to the other side.
    void add(Collider& c);
    void remove(Collider& c);

    // One fixed step: pairs that overlap where at least one is a trigger get enter (new),
    // stay (still overlapping) or exit (no longer), on the components of both objects.
    void step();

    std::optional<RaycastHit> raycast(const Ray& ray,
                                      float maxDistance = std::numeric_limits<float>::infinity()) const;
    std::optional<RaycastHit> sphereCast(const Ray& ray, float radius,
                                         float maxDistance = std::numeric_limits<float>::infinity()) const;

    size_t colliderCount() const;
    size_t contactCount() const;
};
