/*
 * Multiplies the step in from the left each update, ignoring dt, so the spin speed follows the
 * frame rate.
 */
#include "route/Animations.h"

#include "platform/core/GameObject.h"

void Animations::update(float /*dt*/) {
    GameObject& o = gameObject();
    o.setRotation(glm::angleAxis(glm::radians(kDegreesPerFrame), kForward) * o.rotation());
}
