#include "route/TyresMove.h"

#include "platform/nav/NavMeshAgent.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

void TyresMove::start() { agent = gameObject().getComponent<NavMeshAgent>(); }

void TyresMove::update(float /*dt*/) {
    // Per frame, not per second; a car halted by its sensor shows still wheels.
    NavMeshAgent* a = agent.get();
    if (!a || a->getSpeed() == 0) return;
    const quat step = glm::angleAxis(glm::radians(kDegreesPerFrame), kRight);
    for (auto& t : tyres)
        if (GameObject* w = t.get()) w->setLocalRotation(w->localRotation() * step);
}

void TyresMove::bind(Registry& r) {
    r.add<TyresMove>("TyresMove").field("tyres", &TyresMove::tyres);
}
