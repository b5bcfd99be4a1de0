/*
 * Jitters an object around a remembered rest position while shakeDuration lasts, then puts it back
 * there each frame; awake must pick the object before onEnable records that position.
 */
#include "level/CameraShake.h"

#include "platform/runtime/Engine.h"
#include "platform/scene/Registry.h"

void CameraShake::awake() {
    if (!camTransform) camTransform = &gameObject();
}

void CameraShake::onEnable() {
    if (camTransform) originalPos = camTransform->localPosition();
}

void CameraShake::update(float dt) {
    GameObject* cam = camTransform.get();
    if (!cam) return;
    if (shakeDuration > 0) {
        // A frozen game (pause, result panels) holds the camera where the shake left it.
        if (dt <= 0) return;
        cam->setLocalPosition(originalPos + engine().random().insideUnitSphere() * shakeAmount);
        // decreaseFactor sets how fast the shake runs out: a duration of 0.5 with a factor of 2
        // lasts a quarter of a second.
        shakeDuration -= dt * decreaseFactor;
    } else {
        shakeDuration = 0;
        cam->setLocalPosition(originalPos);
    }
}

void CameraShake::bind(Registry& r) {
    r.add<CameraShake>("CameraShake")
        .field("camTransform", &CameraShake::camTransform)
        .field("shakeDuration", &CameraShake::shakeDuration)
        .field("shakeAmount", &CameraShake::shakeAmount)
        .field("decreaseFactor", &CameraShake::decreaseFactor)
        .field("originalPos", &CameraShake::originalPos);
}
