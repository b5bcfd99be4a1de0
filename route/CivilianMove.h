#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/media/Animator.h"
#include "platform/nav/NavMeshAgent.h"

class Registry;

// A waiting passenger: idles until the doors open, then walks to its bus door.
class CivilianMove : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    static constexpr float kWalk = 0.15f;  // animator "speed" of the walk cycle

    Ref<Animator> anim;
    Ref<NavMeshAgent> agent;
    Ref<GameObject> destination;  // the door it walks to, found at start
    bool check = false;           // walk animation started
    bool is_second_door = false;

    void start() override;
    void update(float dt) override;
};
