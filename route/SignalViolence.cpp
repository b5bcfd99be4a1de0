/*
 * Reports a red-light violation to VehicleControls when a collider tagged "Player" enters the stop
 * line. SignalsHandling calls putBack when the line returns, and colliders already on it then are
 * remembered in excused_. Entering skips those, and leaving the line ends their excuse.
 */
#include "route/SignalViolence.h"

#include <algorithm>

#include "level/VehicleControls.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scene/Collider.h"
#include "platform/scene/PhysicsWorld.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

namespace {
// Collects the enabled colliders of objects tagged "Player" from the whole subtree. An inactive
// object ends the descent, as its children are inactive too.
void playerColliders(GameObject& o, std::vector<Collider*>& out) {
    if (!o.activeInHierarchy()) return;
    if (o.compareTag("Player"))
        for (Collider* c : o.getComponents<Collider>())
            if (c->enabled()) out.push_back(c);
    for (auto& ch : o.children()) playerColliders(*ch, out);
}
}  // namespace

void SignalViolence::start() {
    GameObject* events = scene().find("EventHandling");
    manager = events ? events->getComponent<VehicleControls>() : nullptr;
    if (!manager)
        engine().log().error("SignalViolence '" + gameObject().path() +
                             "': \"EventHandling\" with VehicleControls not found; the stop line fails nobody");
}

void SignalViolence::putBack(const GameObject& home) {
    // The move comes first because the overlap test below needs the line at home.
    gameObject().setPosition(home.position());
    // Excuses belong to one return of the line; old ones must not carry over.
    excused_.clear();
    Collider* line = gameObject().getComponent<Collider>();
    VehicleControls* vc = manager.get();
    GameObject* bus = vc ? vc->elevated_bus.get() : nullptr;
    if (!line || !bus) return;
    std::vector<Collider*> body;
    playerColliders(*bus, body);
    for (Collider* c : body)
        if (PhysicsWorld::overlap(*line, *c)) excused_.emplace_back(c);
}

void SignalViolence::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player") || !manager) return;
    for (const Ref<Collider>& c : excused_)
        if (c.get() == &other) return;
    manager->violate(FailCause::RedLight);
}

void SignalViolence::onTriggerExit(Collider& other) {
    // Also drops references whose collider is gone, which could get no exit of their own.
    std::erase_if(excused_, [&](const Ref<Collider>& c) { return !c || c.get() == &other; });
}

void SignalViolence::bind(Registry& r) {
    r.add<SignalViolence>("SignalViolence");
}
