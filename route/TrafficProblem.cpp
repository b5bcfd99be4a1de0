/*
 * Switches a car's driving scripts on when its collider enters the zone and off when it leaves.
 * Both trigger hooks go through setDriving, which ignores objects that are not cars.
 */
#include "route/TrafficProblem.h"

#include "platform/core/GameObject.h"
#include "platform/scene/Collider.h"
#include "route/TrafficAI.h"
#include "route/TyresMove.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

void TrafficProblem::setDriving(Collider& car, bool on) {
    GameObject& obj = car.gameObject();
    // A car's front sensor carries the car's tag too; only the car itself counts.
    if (!obj.compareTag("Traffic") || obj.name() == "Trigger") return;
    // Either component may be absent and is then skipped. The navigation agent itself is not
    // touched here.
    if (auto* ai = obj.getComponent<TrafficAI>()) ai->setEnabled(on);
    if (auto* tyres = obj.getComponent<TyresMove>()) tyres->setEnabled(on);
}

void TrafficProblem::onTriggerEnter(Collider& other) { setDriving(other, true); }

void TrafficProblem::onTriggerExit(Collider& other) { setDriving(other, false); }

void TrafficProblem::bind(Registry& r) {
    r.add<TrafficProblem>("TrafficProblem");
}
