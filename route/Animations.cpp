/*
 * Turns its object by a fixed step per update, ignoring dt: 60 updates a second make 60 degrees a
 * second.
 */
#include "route/Animations.h"

#include "platform/core/GameObject.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

void Animations::update(float /*dt*/) {
    GameObject& o = gameObject();
    o.setRotation(glm::angleAxis(glm::radians(kDegreesPerFrame), kForward) * o.rotation());
}

void Animations::bind(Registry& r) {
    r.add<Animations>("Animations");
}
