#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class Registry;

class NavMeshAgent;

// An AI car driving a closed loop of waypoints with its navigation agent: it joins the loop
// at the waypoint after the nearest one and moves on whenever it is within 3 units of its goal.
class TrafficAI : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<NavMeshAgent> agent;
    Ref<GameObject> path;  // parent of the loop's waypoints
    std::vector<Ref<GameObject>> targets;
    int index = 0;  // waypoint being driven to; chosen at start, whatever authored
    bool path_forward = true;
    float distance = 0;
    float min = 9999;
    int minimmum_distance_point = 0;

    void start() override;
    void update(float dt) override;

    static constexpr float kReachedDistance = 3;
};
