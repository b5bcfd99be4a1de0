#pragma once
#include "platform/core/Component.h"

class Registry;

class GameManager;
class SignalsHandling;
class TutorialHandling;

// The zone before a junction: shows the screen's traffic-light indicator while the bus is in
// it, hands the junction this zone's pole, and in the tutorial holds the bus at the light.
class UITrafficSignalTrigger : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<GameManager> gameManager;
    Ref<SignalsHandling> signalsHandling;
    int poleNo = 0;  // the junction's pole governing this approach
    Ref<TutorialHandling> tutorialHandling;

    // 0 red, 1 amber, 2 green on the indicator.
    void changeTrafficLight(int val);

    void onEnable() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
};
