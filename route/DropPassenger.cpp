#include "route/DropPassenger.h"

#include "level/GameManager.h"
#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/media/Animator.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/scene/Collider.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

void DropPassenger::start() {
    GameObject* events = scene().find("EventHandling");
    manager = events ? events->getComponent<GameManager>() : nullptr;
    if (!manager) engine().log().error("DropPassenger: no GameManager on \"EventHandling\"");
}

void DropPassenger::onTriggerEnter(Collider& other) {
    GameObject& entered = other.gameObject();
    if (entered.compareTag("Passenger")) {
        Animator* anim = entered.getComponent<Animator>();
        if (!anim) anim = entered.getComponentInChildren<Animator>();
        if (anim) anim->setFloat("speed", 0);
        // The walk ends here: left running, the agent would slide the idle figure on to the
        // goal's centre and turn it back to its walking direction.
        if (NavMeshAgent* agent = entered.getComponent<NavMeshAgent>()) agent->setEnabled(false);
        // The goal's own turn is how the arrived figures should stand.
        entered.setRotation(gameObject().localRotation());
        ++count;
    }
    if (count == 1 && manager) manager->controlActiveDeactive(false, 1);
}

void DropPassenger::bind(Registry& r) {
    r.add<DropPassenger>("DropPassenger")
        .field("count", &DropPassenger::count)
        .field("manager", &DropPassenger::manager);
}
