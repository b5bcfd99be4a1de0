/*
 * Holds a passenger idle until the shared flag VehicleControls::civilian_move goes up, then steers
 * it to a tagged door. start picks the door and sets the animator speed to zero. update returns
 * early while the flag is down; once it is up, it refreshes the agent's goal each frame and
 * switches to the walk animation once, with check remembering that.
 */
#include "route/CivilianMove.h"

#include "level/VehicleControls.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"
#include "platform/media/Animator.h"
#include "platform/nav/NavMeshAgent.h"

void CivilianMove::start() {
    anim = gameObject().getComponent<Animator>();
    if (!anim) anim = gameObject().getComponentInChildren<Animator>();
    agent = gameObject().getComponent<NavMeshAgent>();
    const char* door = is_second_door ? "Door2" : "Door1";
    destination = scene().findWithTag(door);
    if (!agent || !destination)
        engine().log().error(
            "CivilianMove on '" + gameObject().path() +
            "': " + (!agent ? std::string("no NavMeshAgent") : std::string("no object tagged \"") + door + "\""));
    if (anim) anim->setFloat("speed", 0);
    // The flag is static and outlives this object, so a value left raised would set the passenger
    // walking at once. Each passenger that starts lowers it for all of them.
    VehicleControls::civilian_move = false;
}

void CivilianMove::update(float /*dt*/) {
    if (!VehicleControls::civilian_move) return;
    // The door moves with the bus, so it is followed every frame while the doors are open.
    if (agent && destination) agent->setDestination(destination->position());
    if (!check) {
        if (anim) anim->setFloat("speed", kWalk);
        check = true;
    }
}

void CivilianMove::bind(Registry& r) {
    r.add<CivilianMove>("CivilianMove")
        .field("anim", &CivilianMove::anim)
        .field("agent", &CivilianMove::agent)
        .field("destination", &CivilianMove::destination)
        .field("check", &CivilianMove::check)
        .field("is_second_door", &CivilianMove::is_second_door);
}
