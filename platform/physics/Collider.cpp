#include "platform/physics/Collider.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/physics/PhysicsWorld.h"

void Collider::onEnable() {
    if (Scene* s = gameObject().scene()) s->physics().add(*this);
}

void Collider::onDisable() {
    // The world it joined, not the current scene's: a kept object may not be adopted yet.
    if (world_) world_->remove(*this);
}

vec3 BoxCollider::worldCenter() const { return gameObject().transformPoint(center); }

vec3 BoxCollider::worldHalfSize() const { return glm::abs(size * gameObject().lossyScale()) * 0.5f; }

Aabb BoxCollider::worldBounds() const {
    vec3 c = worldCenter();
    vec3 h = worldHalfSize();
    glm::mat3 r = glm::mat3_cast(gameObject().rotation());
    vec3 e = glm::abs(r[0]) * h.x + glm::abs(r[1]) * h.y + glm::abs(r[2]) * h.z;
    return {c - e, c + e};
}

vec3 SphereCollider::worldCenter() const { return gameObject().transformPoint(center); }

float SphereCollider::worldRadius() const {
    vec3 s = glm::abs(gameObject().lossyScale());
    return std::abs(radius) * std::max({s.x, s.y, s.z});
}

Aabb SphereCollider::worldBounds() const {
    vec3 c = worldCenter();
    vec3 e(worldRadius());
    return {c - e, c + e};
}
