#include "route/Animations.h"

#include "platform/GameObject.h"
#include "platform/Registry.h"

void Animations::update(float /*dt*/) {
    GameObject& o = gameObject();
    o.setRotation(glm::angleAxis(glm::radians(kDegreesPerFrame), kForward) * o.rotation());
}

namespace {
const Registrar reg([](Registry& r) { r.add<Animations>("Animations"); });
}  // namespace
