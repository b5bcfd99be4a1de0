#pragma once

class Scene;
struct RenderList;

// Turns the active objects of a scene into a render list: the main camera, the sky, one
// instance per active mesh renderer (materials shared by index), the playing particle effects.
// The desktop build adds the canvas's UI on top.
class RenderListBuilder {
public:
    static void build(const Scene& scene, RenderList& out);
};
