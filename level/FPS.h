/*
 * Holds the duration and rate of the last unfrozen frame, with their label.
 */
#pragma once
#include "platform/core/Component.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

// Diagnostic frame-rate label.
class FPS : public Component {
public:
    Ref<Text> fps_info;
    float msec = 0;
    float fps = 0;

    void update(float dt) override;
};
