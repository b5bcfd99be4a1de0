/*
 * Sets the speed of the parent car's navigation agent from trigger contacts: 0 when another object
 * tagged "Traffic" enters, kDriveOnSpeed when one leaves.
 */
#include "route/TrafficStop.h"

#include "platform/core/GameObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/scene/Collider.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

// Looked up afresh at each event. Null if the sensor has no parent or the parent has no agent, and
// the trigger hooks then change nothing.
NavMeshAgent* TrafficStop::carAgent() const {
    GameObject* car = gameObject().parent();
    return car ? car->getComponent<NavMeshAgent>() : nullptr;
}

bool TrafficStop::isOwnCar(const Collider& other) const {
    // The sensor sits against its own car's body, which carries the same tag.
    const GameObject* car = gameObject().parent();
    // Climbs from the other object to its root, so a part nested at any depth under this car
    // counts as its own, as does the car itself.
    for (const GameObject* o = &other.gameObject(); o; o = o->parent())
        if (o == car) return true;
    return false;
}

void TrafficStop::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Traffic") || isOwnCar(other)) return;
    if (NavMeshAgent* a = carAgent()) a->setSpeed(0);
}

void TrafficStop::onTriggerExit(Collider& other) {
    if (!other.gameObject().compareTag("Traffic") || isOwnCar(other)) return;
    if (NavMeshAgent* a = carAgent()) a->setSpeed(kDriveOnSpeed);
}

void TrafficStop::bind(Registry& r) {
    r.add<TrafficStop>("TrafficStop");
}
