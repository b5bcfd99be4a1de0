#pragma once

class Scene;
class UiInput;
struct RenderList;
class ArtBook;

// Turns the active objects of a scene into a render list: the main camera, the sky, one
// instance per active mesh renderer (materials shared by index), road strips, the playing
// particle effects, and the canvases' widgets in draw order (buttons held by a finger, when
// `ui` is given, are drawn pressed). With an art book, meshes and pictures carry its ids.
class RenderListBuilder {
public:
    static void build(const Scene& scene, RenderList& out, const UiInput* ui = nullptr, const ArtBook* art = nullptr);
    static void buildUi(const Scene& scene, RenderList& out, const UiInput* ui = nullptr, const ArtBook* art = nullptr);
};
