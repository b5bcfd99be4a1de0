#pragma once
#include "platform/core/Component.h"

class NavMeshAgent;

// The front sensor of an AI car (its child "Trigger"): the car halts while another car is in
// front of it and drives on at speed 10 once one leaves.
class TrafficStop : public Component {
public:
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    static constexpr float kDriveOnSpeed = 10;

private:
    NavMeshAgent* carAgent() const;
    bool isOwnCar(const Collider& other) const;
};
