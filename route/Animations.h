#pragma once
#include "platform/core/Component.h"

class Registry;

// A spinning prop: one degree a frame about the world's forward axis.
class Animations : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    void update(float dt) override;

    static constexpr float kDegreesPerFrame = 1;
};
