#pragma once
#include "platform/core/Component.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

class Registry;

// Diagnostic frame-rate label, hidden until F3.
class FPS : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<Text> fps_info;
    float msec = 0;
    float fps = 0;
    bool shown = false;  // F3 toggles the label

    void update(float dt) override;
};
