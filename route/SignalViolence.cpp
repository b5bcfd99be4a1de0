#include "route/SignalViolence.h"

#include "level/VehicleControls.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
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
