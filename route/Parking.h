#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

class Registry;

class GameManager;
class PassengerHandling;

// A station bay: accepts the stop when the bus's sensor rests in it slowly enough, hands the
// bus over to the station and shows the next bay.
class Parking : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    // Stops are accepted strictly below this speed magnitude.
    static constexpr float kParkSpeed = 12;

    bool check = false;  // stop accepted
    Ref<GameManager> manager;
    Ref<GameObject> next_parking;
    Ref<PassengerHandling> passenger_manager;

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
};
