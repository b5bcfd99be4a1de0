#pragma once
#include "platform/core/Component.h"

// A spinning prop: one degree a frame about the world's forward axis.
class Animations : public Component {
public:
    void update(float dt) override;

    static constexpr float kDegreesPerFrame = 1;
};
