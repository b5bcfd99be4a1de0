#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/media/Animator.h"
#include "platform/nav/NavMeshAgent.h"

class Registry;

// A passenger leaving the bus at a drop-off station: walks to its goal from the moment it shows.
class CivilianDropMove : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    static constexpr float kWalk = 0.15f;  // animator "speed" of the walk cycle

    Ref<Animator> anim;
    Ref<NavMeshAgent> agent;
    Ref<GameObject> destination;

    void start() override;
    void update(float dt) override;
};
