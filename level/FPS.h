#pragma once
#include "platform/Component.h"
#include "platform/Ui.h"

// Diagnostic frame-rate label.
class FPS : public Component {
public:
    Ref<Text> fps_info;
    float msec = 0;
    float fps = 0;

    void update(float dt) override;
};
