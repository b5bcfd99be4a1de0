#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop/UiAtlas.h"
#include "platform/render/ArtBook.h"
#include "platform/services/Renderer.h"

class Log;

// Draws a render list with OpenGL ES 3.0 into the current context: the sky, meshes batched
// one draw call per mesh and material pair (instanced), road strips, particles, and the whole
// UI in one more call (and one for each downloaded picture on show). Needs a current GLES 3 context from init() on.
class GlesRenderer : public Renderer {
public:
    // Fonts are read through `content`, as the engine reads its content.
    explicit GlesRenderer(Log& log, ContentReader content = ContentReader());
    ~GlesRenderer() override;

    bool init(std::string& error);
    void draw(const RenderList& list) override;
    size_t drawCalls() const override { return drawCalls_; }
    // Off: one draw call per mesh instance (for comparison in benchmarks).
    void setInstancing(bool on) { instancing_ = on; }
    // Waits until the GPU (or the software rasteriser) has drawn everything issued.
    void finish();
    // The last frame's pixels, top row first, RGBA.
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) const;
    // A slider's track runs along its rectangle, this fraction of its width to each side of the middle.
    static constexpr float kSliderTrackHalf = 0.22f;

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
    };
    struct Program {
        unsigned id = 0;
        std::map<std::string, int> uniforms;
        int at(const char* name);
    };
    bool compile(const char* name, Program& p, std::string& error);
    // The mesh an instance draws, uploaded the first time its id is drawn.
    Mesh& mesh(const ArtBook& art, const MeshInstance& m);
    Mesh upload(const struct ShapeMesh& shape);
    void drawSky(const RenderList& list, const glm::mat4& viewProj);
    void drawMeshes(const RenderList& list, const glm::mat4& viewProj);
    void drawParticles(const RenderList& list, const glm::mat4& viewProj);
    void paintPictures(const RenderList& list, const glm::mat4& viewProj, const std::vector<uint32_t>& pictures);
    void drawUi(const RenderList& list);
    void release(Mesh& m);

    Log& log_;
    ContentReader content_;
    bool instancing_ = true;
    size_t drawCalls_ = 0;
    int width_ = 0, height_ = 0;
    Program meshProg_, skyProg_, particleProg_, uiProg_;
    std::vector<Mesh> meshes_;  // by the art book's mesh id
    const ArtBook* meshesOf_ = nullptr;
    std::map<std::string, Mesh> strips_;
    std::set<std::string> unknown_;
    unsigned instanceVbo_ = 0, skyVao_ = 0, skyVbo_ = 0, quadVao_ = 0, quadVbo_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0, atlasTex_ = 0;
    UiAtlas atlas_;
    // Lists made without an art book still draw the renderer's own shapes.
    ArtBook ownArt_;
    const ArtBook& artOf(const RenderList& list) const { return list.art ? *list.art : ownArt_; }
    void paint(const ArtBook& art, std::vector<UiVertex>& out, uint32_t id, const std::string& name, vec2 min,
               vec2 max, vec4 tint, float fill = 1) const;
    std::vector<UiVertex> uiVerts_, spriteVerts_;
    // Downloaded pictures on show: where they fall in the UI's order, and their textures, kept
    // while a frame still shows them.
    struct PictureDraw {
        size_t at = 0;  // UI vertices drawn before it
        vec2 min{0}, max{0};
        vec4 color{1};
        std::shared_ptr<const Texture2D> picture;
    };
    struct PictureTexture {
        std::shared_ptr<const Texture2D> picture;
        unsigned id = 0;
        bool used = false;
    };
    std::vector<PictureDraw> pictureDraws_;
    std::vector<PictureTexture> pictureTextures_;
    unsigned pictureTexture(const std::shared_ptr<const Texture2D>& picture);
    std::vector<glm::mat4> instanceData_;
    bool ready_ = false;
};
