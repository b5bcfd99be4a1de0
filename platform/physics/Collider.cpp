#include "platform/physics/Collider.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

void Collider::onEnable() {
    if (Scene* s = gameObject().scene()) s->physics().add(*this);
}

void Collider::onDisable() {
    // The world it joined, not the current scene's: a kept object may not be adopted yet.
    if (world_) world_->remove(*this);
}
