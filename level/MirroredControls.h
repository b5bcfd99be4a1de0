#pragma once
#include "platform/core/Component.h"

class Registry;

// On a group of on-screen controls: for a left-handed player ("LeftHanded" setting) every
// direct child is moved to the mirror place across the screen's middle, so throttle and gear
// go to the left and steering to the right. What is inside a control (a slider's handle, a
// label) keeps its own layout, and a slider keeps its sense (steering still 0 left, 1 right).
class MirroredControls : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    void awake() override;
    // The layout mirrored, whatever the setting (the setting's own check is in awake).
    void mirror();
};
