#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

class Registry;

class GameManager;

// Passenger bookkeeping of the station stops: seated figures in the bus, the waiting crowds and
// the leaving crowds, and the kind of the stop the bus is at.
class PassengerHandling : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<GameManager> manager;
    Ref<GameObject> bus_passenger;   // tagged "BusPassenger": seated figures, used as a stack
    Ref<GameObject> pick_passenger;  // tagged "PickPassenger": waiting crowds
    Ref<GameObject> drop_passenger;  // tagged "DropPassenger": leaving crowds, in route order
    int bus_passenger_index = 0;
    int drop_passenger_index = 0;
    bool pick = false;
    bool drop = false;
    bool last_drop = false;

    void start() override;

    void BusPassengerActive();
    void DropSetting();
    void CheckLastStation();
    void PickPassenger();
    void StationInfo(int next);
};
