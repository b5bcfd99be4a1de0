#include "platform/scene/Collider.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/PhysicsWorld.h"

Collider::~Collider() {
    if (world_) world_->forget(*this);
}

void Collider::shapeChanged() {
    if (world_) world_->fieldsChanged(*this);
}

void Collider::objectHooksChanged() {
    if (world_) world_->refreshListeners(*this);
}

void Collider::onEnable() {
    if (Scene* s = gameObject().scene()) s->system<PhysicsWorld>().add(*this);
}

void Collider::onDisable() {
    // The world it joined, not the current scene's: a kept object may not be adopted yet.
    if (world_) world_->remove(*this);
}
