#pragma once
#include "platform/core/Component.h"

class VehicleControls;

// The stop line of a traffic-light pole: the bus driving into it has passed a red light. It is
// harmless only because the light cycle pushes it out of the road while the pole is green.
class SignalViolence : public Component {
public:
    Ref<VehicleControls> manager;

    void start() override;
    void onTriggerEnter(Collider& other) override;
};
