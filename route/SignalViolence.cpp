#include "route/SignalViolence.h"

#include "level/VehicleControls.h"
#include "platform/Engine.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/physics/Collider.h"

void SignalViolence::start() {
    GameObject* events = scene().find("EventHandling");
    manager = events ? events->getComponent<VehicleControls>() : nullptr;
    if (!manager)
        engine().log().error("SignalViolence '" + gameObject().path() +
                             "': \"EventHandling\" with VehicleControls not found; the stop line fails nobody");
}

void SignalViolence::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("Player") && manager) manager->signalViolate();
}

namespace {
const Registrar reg([](Registry& r) { r.add<SignalViolence>("SignalViolence"); });
}  // namespace
