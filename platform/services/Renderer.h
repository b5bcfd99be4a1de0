#pragma once
#include <cstddef>

struct RenderList;

// A device that draws one frame's render list. The engine builds the list only when a renderer
// is configured, so headless runs without one pay nothing for drawing.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void draw(const RenderList& list) = 0;
    // Draw calls the last frame took.
    virtual size_t drawCalls() const { return 0; }
};

// Headless: counts what it was given, and the draw calls batching would make (one per mesh and
// material pair, plus the UI), so tests can check what would be drawn.
class HeadlessRenderer : public Renderer {
public:
    void draw(const RenderList& list) override;
    size_t frames = 0;
    size_t lastMeshes = 0;
    size_t lastUi = 0;
    size_t lastBatches = 0;    // mesh and material pairs
    size_t lastDrawCalls = 0;  // everything, as a batching renderer would issue it
    size_t drawCalls() const override { return lastDrawCalls; }
};
