/*
 * Boards the waiting figures: one tagged "Passenger" that enters the trigger is destroyed and
 * added to a count the doors share. The count drives the rest, with PassengerHandling showing a
 * seated figure at one and GameManager being told when the station's full number is aboard.
 */
#include "route/PickPassenger.h"

#include "level/GameManager.h"
#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/Collider.h"
#include "route/PassengerHandling.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

int PickPassenger::count = 0;

void PickPassenger::start() {
    // A static outlives the scene, so boardings left over from an earlier run have to be cleared.
    count = 0;
    GameObject* events = scene().find("EventHandling");
    manager = events ? events->getComponent<GameManager>() : nullptr;
    passenger_manager = events ? events->getComponent<PassengerHandling>() : nullptr;
    if (!manager || !passenger_manager)
        engine().log().error("PickPassenger: \"EventHandling\" with GameManager and PassengerHandling not found");
}

void PickPassenger::onTriggerEnter(Collider& other) {
    GameObject& entered = other.gameObject();
    // A figure that overlapped both door triggers in one step has boarded already: once is enough.
    if (entered.destroying()) return;
    if (entered.compareTag("Passenger")) {
        scene().destroy(entered);
        ++count;
    }
    if (count == 1 && passenger_manager) passenger_manager->BusPassengerActive();
    if (count == kPassengersPerStation) {
        if (manager) manager->controlActiveDeactive(false, 1);
        // The tenth boarding ends the station, and the next one counts from zero again.
        count = 0;
    }
}

void PickPassenger::bind(Registry& r) {
    r.add<PickPassenger>("PickPassenger")
        .field("manager", &PickPassenger::manager)
        .field("passenger_manager", &PickPassenger::passenger_manager);
}
