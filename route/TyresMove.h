#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class Registry;

class NavMeshAgent;

// Wheel spin of an AI car while its agent may drive.
class TyresMove : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    std::vector<Ref<GameObject>> tyres;
    Ref<NavMeshAgent> agent;

    void start() override;
    void update(float dt) override;

    static constexpr float kDegreesPerFrame = 10;
};
