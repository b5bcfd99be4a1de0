#pragma once
#include "platform/core/Component.h"

class Registry;

// A bus of a crossing road: drives straight on, halts while a fellow bus is in its front
// trigger and for good once the player's bus has been in it.
//
// The object carrying this script has one collider, the trigger in front; the bus body's
// collider sits on a child carrying the same tag, so fellows see the body and only the front
// trigger halts this bus.
class CrossFunctionality : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    bool check = false;  // halted

    void start() override;
    void update(float dt) override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    static constexpr float kSpeed = 15;  // units per second
};
