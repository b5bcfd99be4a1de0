#pragma once
#include "platform/core/Component.h"

class Registry;

class NavMeshAgent;

// The front sensor of an AI car (its child "Trigger"): the car halts while another car is in
// front of it and drives on at speed 10 once one leaves.
class TrafficStop : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    static constexpr float kDriveOnSpeed = 10;

private:
    NavMeshAgent* carAgent() const;
    bool isOwnCar(const Collider& other) const;
};
