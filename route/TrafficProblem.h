#pragma once
#include "platform/core/Component.h"

// An activity zone: AI cars choose waypoints and turn their wheels only while inside one.
class TrafficProblem : public Component {
public:
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    static void setDriving(Collider& car, bool on);
};
