#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class Registry;

// Camera rig on the main camera, run after every update. Fixed: the camera takes the target's
// position and orientation. Smooth follow: it trails the target at `height` above and
// `distance` behind its heading, easing its heading and height toward the wanted ones (the
// damping values are rates per second) and looking at the target. Disabling the rig leaves
// the camera where it is. Without a target it does nothing.
class VehicleCamera : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    enum class Mode { Fixed = 0, SmoothFollow = 1, MouseOrbit = 2 };
    Mode mode = Mode::SmoothFollow;
    Ref<GameObject> target;
    float height = 6;
    float distance = 16;
    float heightDamping = 2;
    float rotationDamping = 3;

    void lateUpdate() override;
    // Jumps to the wanted place at once (level start, tests).
    void snap();

private:
    void follow(float dt, bool immediate);
};
