#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

class Registry;

// Shakes the camera after a crash; switched on by the bus.
class CameraShake : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<GameObject> camTransform;
    float shakeDuration = 0;
    float shakeAmount = 0.7f;
    float decreaseFactor = 1.0f;
    vec3 originalPos{0};

    void awake() override;
    void onEnable() override;
    void update(float dt) override;
};
