/*
 * Turns a slow enough bus inside a bay's trigger into an accepted stop, once per bay. Accepting
 * brakes the bus through the static state of VehicleControls, tells GameManager, and raises flags
 * on PassengerHandling, whose methods act on them later. The next bay is activated before this
 * one's marker is destroyed, so the route continues from bay to bay through next_parking.
 */
#include "route/Parking.h"

#include "level/GameManager.h"
#include "level/VehicleControls.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scene/Collider.h"
#include "platform/services/ProgressStore.h"
#include "route/PassengerHandling.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

void Parking::start() {
    GameObject* events = scene().find("EventHandling");
    manager = events ? events->getComponent<GameManager>() : nullptr;
    passenger_manager = events ? events->getComponent<PassengerHandling>() : nullptr;
    // The error does not stop the component: the callbacks test both references, and a stop still
    // brakes the bus and moves the route on without them.
    if (!manager || !passenger_manager)
        engine().log().error("Parking '" + gameObject().path() +
                             "': \"EventHandling\" with GameManager and PassengerHandling not found");
}

void Parking::onTriggerEnter(Collider& other) {
    // The parking hint is shown until it has once stayed on screen for its full time.
    if (engine().store().getInt("Tutorial") != 0) return;
    if (other.gameObject().tag() == gameObject().tag() && manager) manager->Instructions(1);
}

void Parking::onTriggerStay(Collider& other) {
    // Only the bus's sensor, which carries the bay's name, counts.
    if (other.gameObject().name() != gameObject().name()) return;
    const float speed = VehicleControls::move_speed;
    // Both directions count and the limits are excluded: 11.9 and -11.9 are accepted, 12 is not.
    // The check flag lets one acceptance through, as this callback repeats while the bus stays.
    if (!(speed > -kParkSpeed && speed < kParkSpeed) || check) return;

    VehicleControls::brake = true;
    check = true;
    VehicleControls::move_speed = 0;
    if (manager) manager->controlActiveDeactive(false, 0);

    // Unset next_parking means there is no bay to show. The pick flag comes from the next bay's
    // first child, whereas the drop flags below come from this bay's own tag.
    if (GameObject* next = next_parking.get()) {
        next->setActive(true);
        GameObject* first = next->child(0);
        if (first && first->compareTag("Pick") && passenger_manager) passenger_manager->pick = true;
    }
    if (passenger_manager) {
        if (gameObject().compareTag("Drop")) passenger_manager->drop = true;
        if (gameObject().compareTag("Last_Drop")) passenger_manager->last_drop = true;
    }

    // The marker is the bay's parent, so destroying it takes the bay along.
    if (GameObject* marker = gameObject().parent()) {
        scene().destroy(*marker);
    } else {
        engine().log().error("Parking '" + gameObject().path() +
                             "': the bay has no marker parent; removing the bay alone");
        scene().destroy(gameObject());
    }
}

void Parking::bind(Registry& r) {
    r.add<Parking>("Parking")
        .field("check", &Parking::check)
        .field("manager", &Parking::manager)
        .field("next_parking", &Parking::next_parking)
        .field("passenger_manager", &Parking::passenger_manager);
}
