/*
 * Sends a passenger to a goal object. start finds the animator and agent and sets the walk speed;
 * update then hands the agent the goal's current position every frame, so a moving goal is
 * followed.
 */
#include "route/CivilianDropMove.h"

#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"
#include "platform/media/Animator.h"
#include "platform/nav/NavMeshAgent.h"

void CivilianDropMove::start() {
    // Replaces whatever the scene file set for anim and agent; destination alone is kept from it.
    anim = gameObject().getComponent<Animator>();
    if (!anim) anim = gameObject().getComponentInChildren<Animator>();
    agent = gameObject().getComponent<NavMeshAgent>();
    // Only logged, since update tests both again before using them.
    if (!agent || !destination)
        engine().log().error("CivilianDropMove on '" + gameObject().path() +
                             "': " + (!agent ? "no NavMeshAgent" : "no destination set"));
    if (anim) anim->setFloat("speed", kWalk);
}

void CivilianDropMove::update(float /*dt*/) {
    if (agent && destination) agent->setDestination(destination->position());
}

void CivilianDropMove::bind(Registry& r) {
    r.add<CivilianDropMove>("CivilianDropMove")
        .field("anim", &CivilianDropMove::anim)
        .field("agent", &CivilianDropMove::agent)
        .field("destination", &CivilianDropMove::destination);
}
