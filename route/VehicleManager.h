#pragma once
#include <vector>

#include "menus/Upgrade.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class Registry;

// The player's bus: shows the bus chosen in the garage, paints it stock or upgraded, and puts
// it at this layout's start point on its route path.
class VehicleManager : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    std::vector<float> positions = std::vector<float>(10, 0.f);  // start per layout index
    std::vector<Ref<GameObject>> buses;                          // one model per garage bus
    int bus_index = 0;
    std::vector<Upgrade> upgrade;  // per garage bus

    void awake() override;
    void start() override;

private:
    GameObject* chosenBus();
};
