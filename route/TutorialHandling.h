#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

class Registry;

class VehicleControls;

// The tutorial level's hints, and the holds that wait until the player does what a hint asks.
class TutorialHandling : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<GameObject> speed_up;
    Ref<GameObject> speed_down;
    Ref<GameObject> steering_notify;
    Ref<GameObject> steering_right;
    Ref<GameObject> gear_notify;
    Ref<GameObject> traffic_rules;
    Ref<GameObject> park_rules;
    Ref<VehicleControls> vehicle_control;
    int index = 0;  // holding step: 0 none, 1 turn, 2 parking
    // The steps that hold the bus, in the first group of ten and in the second (rush hour), of
    // "turn", "park" and "traffic"; a step left out still shows its hints but lets the bus go on.
    std::vector<std::string> holds{"turn", "park", "traffic"};
    std::vector<std::string> rush_hour_holds{"turn", "park", "traffic"};

    void start() override;
    void update(float dt) override;

    void SteeringInteract();
    void Park();
    void TrafficRules();

    // Whether the step (`"turn"`, `"park"` or `"traffic"`) holds the bus in this group.
    bool holding(const std::string& step) const;

private:
    Routine releaseTraffic(bool held);
};
