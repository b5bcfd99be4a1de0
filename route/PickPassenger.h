#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Registry;

class GameManager;
class PassengerHandling;

// Boarding trigger at a bus door: waiting passengers that walk into it board the bus.
class PickPassenger : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    static constexpr int kPassengersPerStation = 10;

    // Shared by every boarding trigger of the scene, so boardings at all doors add up.
    static int count;
    Ref<GameManager> manager;
    Ref<PassengerHandling> passenger_manager;

    void start() override;
    void onTriggerEnter(Collider& other) override;
};
