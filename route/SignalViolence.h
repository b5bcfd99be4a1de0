#pragma once
#include <vector>

#include "platform/core/Component.h"

class Registry;

class GameObject;
class VehicleControls;

// The stop line of a traffic-light pole: the bus driving into it has passed a red light. It is
// harmless only because the light cycle pushes it out of the road while the pole is green.
class SignalViolence : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<VehicleControls> manager;

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    // The light cycle puts the line back at `home`. A bus already on the line there entered on
    // green and has run no light: its contact is let off until it has left the line.
    void putBack(const GameObject& home);

private:
    std::vector<Ref<Collider>> excused_;
};
