#pragma once
#include "platform/render/Overlay.h"

class Engine;

// F1: a panel listing the keyboard and gamepad controls; F1 or a tap closes it. Where a control
// of the scene is bound to F1, the key is left to it.
class HelpOverlay : public Overlay {
public:
    explicit HelpOverlay(Engine& engine) : engine_(engine) {}
    void tick(float realDt) override;
    bool touch(const Touch& t, vec2 screenSize) override;
    void draw(RenderList& out) override;
    bool visible() const { return visible_; }

private:
    Engine& engine_;
    bool visible_ = false;
};
