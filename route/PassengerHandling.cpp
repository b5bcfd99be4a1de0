/*
 * Shows and hides the figures that stand for passengers, driven by three flags: pick, drop and
 * last_drop. Parking or StationInfo raises a flag, and a later call to PickPassenger, DropSetting
 * or CheckLastStation acts on it and lowers it. Seated figures are shown and hidden in stack order
 * through bus_passenger_index, while leaving crowds are taken in route order through
 * drop_passenger_index. At the last stop DropSetting has to run before CheckLastStation, which
 * clears the flag both of them read.
 */
#include "route/PassengerHandling.h"

#include <string>

#include "level/GameManager.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"
#include "route/PickPassenger.h"

namespace {
// A missing group is logged here once and returned as null, so the methods below test the group
// before they use it.
GameObject* tagged(Scene& scene, Log& log, const char* tag) {
    GameObject* o = scene.findWithTag(tag);
    if (!o) log.error(std::string("PassengerHandling: no object tagged \"") + tag + "\"");
    return o;
}
}  // namespace

void PassengerHandling::start() {
    Log& log = engine().log();
    GameObject* events = scene().find("EventHandling");
    manager = events ? events->getComponent<GameManager>() : nullptr;
    if (!manager) log.error("PassengerHandling: no GameManager on \"EventHandling\"");
    bus_passenger = tagged(scene(), log, "BusPassenger");
    pick_passenger = tagged(scene(), log, "PickPassenger");
    drop_passenger = tagged(scene(), log, "DropPassenger");
}

void PassengerHandling::BusPassengerActive() {
    GameObject* seat = bus_passenger ? bus_passenger->child(static_cast<size_t>(bus_passenger_index)) : nullptr;
    // The sign is tested separately because the cast to size_t turns a negative index into a huge
    // one.
    if (bus_passenger_index < 0 || !seat) {
        // More pick-up stations than seated figures: the count stays at the figures shown.
        engine().log().error("PassengerHandling: no seated figure " + std::to_string(bus_passenger_index));
        return;
    }
    seat->setActive(true);
    // The index is both the number of figures shown and the child to show next: with children 0
    // and 1 visible it is 2, so this call shows child 2 and leaves 3.
    ++bus_passenger_index;
}

void PassengerHandling::DropSetting() {
    // An ordinary drop goes first if both flags are set; last_drop then waits for another call.
    if (drop) {
        if (bus_passenger_index > 0) {
            // Lowered before use, since the index points one past the last figure shown: 3 becomes
            // 2 and child 2 is hidden.
            --bus_passenger_index;
            if (GameObject* seat =
                    bus_passenger ? bus_passenger->child(static_cast<size_t>(bus_passenger_index)) : nullptr)
                seat->setActive(false);
        } else {
            engine().log().error("PassengerHandling: drop-off stop with no seated figure shown");
        }
    } else if (last_drop) {
        // Hides the whole seated group at once, so the index needs no change.
        if (bus_passenger) bus_passenger->setActive(false);
    } else {
        // With no drop-off pending, the crowd index must not move on.
        return;
    }

    GameObject* crowd = drop_passenger ? drop_passenger->child(static_cast<size_t>(drop_passenger_index)) : nullptr;
    if (crowd && drop_passenger_index >= 0)
        crowd->setActive(true);
    else
        engine().log().error("PassengerHandling: no leaving crowd " + std::to_string(drop_passenger_index));
    // last_drop is left set here for CheckLastStation to find.
    drop = false;
    ++drop_passenger_index;  // stays in step with the drop-off stops even when a crowd is missing
}

void PassengerHandling::CheckLastStation() {
    if (!last_drop) return;
    // Lowered before the panel call, so one last stop completes the level once.
    last_drop = false;
    if (manager)
        manager->ActivePanel(1);
    else
        engine().log().error("PassengerHandling: no GameManager to complete the level");
}

void PassengerHandling::PickPassenger() {
    if (!pick) return;
    // The next pick-up crowd always waits as child 1 of the waiting group.
    if (GameObject* crowd = pick_passenger ? pick_passenger->child(1) : nullptr)
        crowd->setActive(true);
    else
        engine().log().error("PassengerHandling: no waiting crowd at child 1");
    // Lowered even if no crowd was found, so the error is not repeated for the same stop.
    pick = false;
}

// Raises the flag for a stop kind: 1 pick-up, 2 drop-off, 3 last drop-off. Other numbers change
// nothing, and flags already raised stay up.
void PassengerHandling::StationInfo(int next) {
    switch (next) {
        case 1: pick = true; break;
        case 2: drop = true; break;
        case 3: last_drop = true; break;
        default: break;
    }
}

void PassengerHandling::bind(Registry& r) {
    r.add<PassengerHandling>("PassengerHandling")
        .field("manager", &PassengerHandling::manager)
        .field("bus_passenger", &PassengerHandling::bus_passenger)
        .field("pick_passenger", &PassengerHandling::pick_passenger)
        .field("drop_passenger", &PassengerHandling::drop_passenger)
        .field("bus_passenger_index", &PassengerHandling::bus_passenger_index)
        .field("drop_passenger_index", &PassengerHandling::drop_passenger_index)
        .field("pick", &PassengerHandling::pick)
        .field("drop", &PassengerHandling::drop)
        .field("last_drop", &PassengerHandling::last_drop)
        .method("BusPassengerActive", &PassengerHandling::BusPassengerActive)
        .method("DropSetting", &PassengerHandling::DropSetting)
        .method("CheckLastStation", &PassengerHandling::CheckLastStation)
        .method("PickPassenger", &PassengerHandling::PickPassenger)
        .method("StationInfo", &PassengerHandling::StationInfo);
}
