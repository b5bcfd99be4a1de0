#pragma once
#include <functional>

#include "platform/render/Overlay.h"

class Engine;

// F3: draw calls and frame time in a corner, averaged over half a second.
class FrameStatsOverlay : public Overlay {
public:
    // `drawCalls` reports the renderer's count for the last frame.
    FrameStatsOverlay(Engine& engine, std::function<size_t()> drawCalls)
        : engine_(engine), drawCalls_(std::move(drawCalls)) {}
    void tick(float realDt) override;
    void draw(RenderList& out) override;
    bool visible() const { return visible_; }
    void setVisible(bool on) { visible_ = on; }
    float averageMs() const { return averageMs_; }

private:
    Engine& engine_;
    std::function<size_t()> drawCalls_;
    bool visible_ = false;
    float sum_ = 0, averageMs_ = 0;
    int count_ = 0;
};
