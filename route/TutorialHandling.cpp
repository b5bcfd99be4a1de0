/*
 * Shows the tutorial's hints and holds the bus through the tutorial_stop flag on VehicleControls.
 * SteeringInteract and Park record their step in index and raise the flag if that step is listed
 * as holding; update watches the controls and clears index, flag and hints once the player has
 * done what was asked. TrafficRules leaves index alone and is ended by a timed routine instead.
 */
#include "route/TutorialHandling.h"

#include <algorithm>

#include "level/VehicleControls.h"
#include "menus/LevelSelection.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

namespace {
// An unset reference is skipped, so a scene may leave out a hint object.
void show(const Ref<GameObject>& o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

// Mode 10 reads the rush hour list, other modes the first one. The match is exact, so "Turn" would
// not count as "turn".
bool TutorialHandling::holding(const std::string& step) const {
    const std::vector<std::string>& list = LevelSelection::mode == 10 ? rush_hour_holds : holds;
    return std::find(list.begin(), list.end(), step) != list.end();
}

void TutorialHandling::start() {
    if (!vehicle_control) engine().log().error("TutorialHandling: vehicle_control is not set");
    // An unknown word is reported but stays in its list, where it matches none of the three steps
    // and so holds nothing.
    for (const auto* list : {&holds, &rush_hour_holds})
        for (const std::string& step : *list)
            if (step != "turn" && step != "park" && step != "traffic")
                engine().log().error("TutorialHandling: no step \"" + step + "\" to hold at (turn, park, traffic)");
    if (LevelSelection::current_level != 0) {
        show(speed_up, false);
        show(steering_notify, false);
        show(gear_notify, false);
        // Outside level 0 there is no step for update to watch.
        setEnabled(false);
        return;
    }
    show(speed_up, true);
    show(steering_notify, true);
    show(gear_notify, true);
}

void TutorialHandling::update(float /*dt*/) {
    VehicleControls* vc = vehicle_control.get();
    if (!vc) return;
    // The activeSelf test keeps the hint from being hidden again on every later frame.
    if (speed_up && speed_up->activeSelf() && vc->speed && vc->speed->value() > 0.1f) show(speed_up, false);
    // Both conditions must be met in the same frame: at slider_speed 0.6 with steer at 0.5 the
    // hold stays, and moving steer to 0.55 ends it.
    if (index == 1 && VehicleControls::slider_speed < 0.7f && vc->steer && vc->steer->value() != 0.5f) {
        index = 0;
        vc->tutorial_stop = false;
        show(speed_down, false);
        show(steering_right, false);
    }
    // Parking asks for a lower slider_speed than the turn and no steering: 0.5 keeps the hold,
    // 0.39 ends it.
    if (index == 2 && VehicleControls::slider_speed < 0.4f) {
        index = 0;
        vc->tutorial_stop = false;
        show(park_rules, false);
        show(speed_down, false);
    }
}

void TutorialHandling::SteeringInteract() {
    // Set even when the step does not hold the bus, because update also needs it to take the hints
    // down.
    index = 1;
    if (vehicle_control && holding("turn")) vehicle_control->tutorial_stop = true;
    show(steering_notify, false);
    show(speed_down, true);
    show(steering_right, true);
}

void TutorialHandling::Park() {
    index = 2;
    if (vehicle_control && holding("park")) vehicle_control->tutorial_stop = true;
    show(park_rules, true);
    show(speed_down, true);
    show(gear_notify, false);
}

void TutorialHandling::TrafficRules() {
    // Read once and handed to the routine, so a step that does not hold the bus does not clear the
    // flag two seconds later either.
    const bool held = holding("traffic");
    if (vehicle_control && held) vehicle_control->tutorial_stop = true;
    show(traffic_rules, true);
    show(gear_notify, false);
    startRoutine(releaseTraffic(held));
}

Routine TutorialHandling::releaseTraffic(bool held) {
    co_await seconds(2);
    // Releases whatever step holds the bus by then, as a parking step started meanwhile too.
    if (vehicle_control && held) vehicle_control->tutorial_stop = false;
    show(traffic_rules, false);
}

void TutorialHandling::bind(Registry& r) {
    r.add<TutorialHandling>("TutorialHandling")
        .field("speed_up", &TutorialHandling::speed_up)
        .field("speed_down", &TutorialHandling::speed_down)
        .field("steering_notify", &TutorialHandling::steering_notify)
        .field("steering_right", &TutorialHandling::steering_right)
        .field("gear_notify", &TutorialHandling::gear_notify)
        .field("traffic_rules", &TutorialHandling::traffic_rules)
        .field("park_rules", &TutorialHandling::park_rules)
        .field("vehicle_control", &TutorialHandling::vehicle_control)
        .field("index", &TutorialHandling::index)
        .field("holds", &TutorialHandling::holds)
        .field("rush_hour_holds", &TutorialHandling::rush_hour_holds)
        .method("SteeringInteract", &TutorialHandling::SteeringInteract)
        .method("Park", &TutorialHandling::Park)
        .method("TrafficRules", &TutorialHandling::TrafficRules);
}
