#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class NavMeshAgent;

// Wheel spin of an AI car while its agent may drive.
class TyresMove : public Component {
public:
    std::vector<Ref<GameObject>> tyres;
    Ref<NavMeshAgent> agent;

    void start() override;
    void update(float dt) override;

    static constexpr float kDegreesPerFrame = 10;
};
