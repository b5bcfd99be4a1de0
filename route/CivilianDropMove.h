#pragma once
#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/NavMeshAgent.h"
#include "platform/Ref.h"

// A passenger leaving the bus at a drop-off station: walks to its goal from the moment it shows.
class CivilianDropMove : public Component {
public:
    static constexpr float kWalk = 0.15f;  // animator "speed" of the walk cycle

    Ref<Animator> anim;
    Ref<NavMeshAgent> agent;
    Ref<GameObject> destination;

    void start() override;
    void update(float dt) override;
};
