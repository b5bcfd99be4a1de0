#pragma once
#include "platform/core/Component.h"

class Registry;

// An activity zone: AI cars choose waypoints and turn their wheels only while inside one.
class TrafficProblem : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    static void setDriving(Collider& car, bool on);
};
