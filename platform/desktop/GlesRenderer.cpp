/*
 * Draws a RenderList with OpenGL ES 3.0 in a fixed order: sky, batched meshes and road strips,
 * particles, then the UI. init must succeed with a current context before draw is called, and the
 * context must outlive the renderer. GPU copies are made on first use and kept: meshes by id,
 * strips by key, pictures by object. Sprites standing in the world take a detour: drawMeshes hands
 * them to paintPictures, which leaves their vertices in spriteVerts_ for drawUi to put behind the
 * UI. The passes share GL state, so each relies on the depth, blend and cull settings left by the
 * one before.
 */
#include "platform/desktop/GlesRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "platform/core/Log.h"
#include "platform/desktop/Shaders.h"
#include "platform/render/RenderList.h"
#include "platform/render/Meshes.h"

namespace {
vec4 rgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }
vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

// Returns 0 on failure, which GL never uses as a shader name, with the compiler's log in error,
// cut to the 1023 characters that fit beside the terminator. On success the caller owns the
// shader.
unsigned shader(GLenum kind, const char* src, std::string& error) {
    unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char msg[1024] = {};
        glGetShaderInfoLog(s, sizeof msg, nullptr, msg);
        error = msg;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// Makes no GL call; those wait for init, which can report a failure. The content reader is kept
// for the font atlas.
GlesRenderer::GlesRenderer(Log& log, ContentReader content) : log_(log), content_(std::move(content)) {}

// Needs the context still current, which is why DesktopApp resets the renderer before it deletes
// the context. ready_ is set at the very end of init, so a renderer that never got that far makes
// no GL call here.
GlesRenderer::~GlesRenderer() {
    if (!ready_) return;
    for (auto& m : meshes_) release(m);
    for (auto& [n, m] : strips_) release(m);
    for (Program* p : {&meshProg_, &skyProg_, &particleProg_, &uiProg_}) glDeleteProgram(p->id);
    unsigned bufs[] = {instanceVbo_, skyVbo_, quadVbo_, uiVbo_};
    glDeleteBuffers(4, bufs);
    unsigned vaos[] = {skyVao_, quadVao_, uiVao_};
    glDeleteVertexArrays(3, vaos);
    glDeleteTextures(1, &atlasTex_);
    for (auto& t : pictureTextures_) glDeleteTextures(1, &t.id);
}

// Finds or uploads the texture of a picture, which must not be null. The key is the object, not
// its pixels: changing the pixels of a picture already uploaded does not reach the GPU. The cache
// entry holds a share of the picture, so its address cannot be reused by another one while the
// entry lives.
unsigned GlesRenderer::pictureTexture(const std::shared_ptr<const Texture2D>& picture) {
    for (auto& t : pictureTextures_)
        if (t.picture == picture) {
            t.used = true;
            return t.id;
        }
    const Texture2D& p = *picture;
    // A picture with too few bytes would make glTexImage2D read past its end. 64 x 32 needs 8192
    // bytes; with fewer the result is 0 and drawUi leaves the picture out. Widening the width
    // first keeps the product from overflowing int.
    if (p.width <= 0 || p.height <= 0 || p.rgba.size() < static_cast<size_t>(p.width) * p.height * 4) return 0;
    unsigned id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Entered as used, since drawUi drops unused entries at the end of the same pass.
    pictureTextures_.push_back({picture, id, true});
    return id;
}

// Slots that were never uploaded may be passed too: GL ignores the name 0 when deleting. The names
// are not reset, so the caller has to drop the Mesh afterwards.
void GlesRenderer::release(Mesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
}

// Asks GL for a uniform's location once per name and program, then answers from the map. A name
// the linked program does not have gives -1, which is remembered as well; glUniform calls ignore
// that location.
int GlesRenderer::Program::at(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    int loc = glGetUniformLocation(id, name);
    uniforms.emplace(name, loc);
    return loc;
}

// Builds the program whose source has this name. p.id is usable only after true; otherwise error
// names the shader and the stage that failed, or says that no source has the name.
bool GlesRenderer::compile(const char* name, Program& p, std::string& error) {
    for (const ShaderSource& s : shaderSources()) {
        if (std::strcmp(s.name, name) != 0) continue;
        std::string e;
        unsigned vs = shader(GL_VERTEX_SHADER, s.vertex, e);
        // Skipped when the vertex shader failed, so that e keeps the first log.
        unsigned fs = vs ? shader(GL_FRAGMENT_SHADER, s.fragment, e) : 0;
        if (!vs || !fs) {
            error = std::string(name) + " shader: " + e;
            return false;
        }
        p.id = glCreateProgram();
        glAttachShader(p.id, vs);
        glAttachShader(p.id, fs);
        glLinkProgram(p.id);
        // The shaders are still attached, so GL only marks them here and frees them together with
        // the program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        int ok = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char msg[1024] = {};
            glGetProgramInfoLog(p.id, sizeof msg, nullptr, msg);
            error = std::string(name) + " program: " + msg;
            return false;
        }
        return true;
    }
    error = std::string("no shader named ") + name;
    return false;
}

// Builds everything that does not depend on a scene. A shader that does not compile or link is
// fatal, while a missing font is only logged.
bool GlesRenderer::init(std::string& error) {
    if (!compile("mesh", meshProg_, error) || !compile("sky", skyProg_, error) ||
        !compile("particle", particleProg_, error) || !compile("ui", uiProg_, error))
        return false;
    glGenBuffers(1, &instanceVbo_);

    // One triangle larger than the screen: its long edge runs from (3, -1) to (-1, 3) through the
    // corner (1, 1), so the whole square from -1 to 1 is covered without a diagonal seam.
    const float sky[] = {-1, -1, 3, -1, -1, 3};
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &skyVbo_);
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof sky, sky, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    // The corners are in triangle strip order, lower pair then upper pair; drawParticles draws
    // these four vertices once per particle.
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    // The vertex array remembers the buffer and the layout, so drawUi can refill uiVbo_ with
    // glBufferData each frame without describing the attributes again.
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    std::string fontError;
    if (!atlas_.build(fontError, content_)) log_.error("GlesRenderer: " + fontError + "; texts are not drawn");
    glGenTextures(1, &atlasTex_);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    // Rows of one-byte texels need not be a multiple of four bytes long, which GL would assume by
    // default.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, UiAtlas::kSize, UiAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas_.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ready_ = true;
    return true;
}

// Copies a shape into new GPU buffers. Attributes 0 to 2 hold position, normal and colour; 3 to 6
// are left for the four columns of the world matrix, which drawMeshes supplies.
GlesRenderer::Mesh GlesRenderer::upload(const ShapeMesh& shape) {
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.vertices.size() * sizeof(ShapeVertex)),
                 shape.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                          reinterpret_cast<void*>(offsetof(ShapeVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                          reinterpret_cast<void*>(offsetof(ShapeVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                          reinterpret_cast<void*>(offsetof(ShapeVertex, color)));
    // The index buffer binding is stored in the vertex array, so it has to be made while m.vao is
    // bound and must not be undone before the array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.indices.size() * sizeof(uint32_t)),
                 shape.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    m.count = static_cast<int>(shape.indices.size());
    return m;
}

// Returns the GPU mesh of an instance, uploading it on first use. The reference points into
// meshes_ and holds only until the next call, which may grow or clear that vector.
GlesRenderer::Mesh& GlesRenderer::mesh(const ArtBook& art, const MeshInstance& inst) {
    if (meshesOf_ != &art) {
        // Ids belong to one book.
        for (auto& m : meshes_) release(m);
        meshes_.clear();
        meshesOf_ = &art;
    }
    // A list built with a book carries its ids already; only one built without is looked up.
    uint32_t id = inst.meshId || &art != &ownArt_ ? inst.meshId : art.findMesh(inst.mesh);
    // Id 0 means no such mesh. The box stands in for it, and unknown_ lets each missing name be
    // logged once instead of every frame.
    if (id == 0) {
        if (unknown_.insert(inst.mesh).second)
            log_.error("GlesRenderer: no mesh named '" + inst.mesh + "'; drawn as a box");
        id = art.boxId();
    }
    // Ids index the vector directly, so asking for id 7 first makes slots 0 to 7. Slots not yet
    // needed keep vao 0, which marks them for upload when their turn comes.
    if (meshes_.size() <= id) meshes_.resize(id + 1);
    Mesh& m = meshes_[id];
    if (m.vao == 0) m = upload(art.mesh(id));
    return m;
}

namespace {
// Pictures paint into the UI's vertices through the atlas.
struct AtlasCanvas final : PictureCanvas {
    // Both references are borrowed, so a canvas must not outlive the atlas and vertex list it was
    // made with; paint keeps it on the stack for one call.
    const UiAtlas& atlas;
    std::vector<UiVertex>& out;
    AtlasCanvas(const UiAtlas& a, std::vector<UiVertex>& o) : atlas(a), out(o) {}
    void rect(vec2 min, vec2 max, vec4 color, PictureShape shape) override { atlas.rect(out, min, max, color, shape); }
    void triangle(vec2 a, vec2 b, vec2 c, vec4 color) override { atlas.triangle(out, a, b, c, color); }
    void text(const std::string& s, UiRect::Font font, float px, vec2 min, vec2 max, vec4 color) override {
        atlas.text(out, s, font, px, min, max, color);
    }
};
}  // namespace

// Appends a picture's shapes to out and draws nothing yet. The name is looked up only when the id
// is 0 and the book is the renderer's own; a list with another book is taken at its id, even 0.
void GlesRenderer::paint(const ArtBook& art, std::vector<UiVertex>& out, uint32_t id, const std::string& name,
                         vec2 min, vec2 max, vec4 tint, float fill) const {
    AtlasCanvas canvas(atlas_, out);
    art.paint(id || &art != &ownArt_ ? id : art.findPicture(name), canvas, min, max, tint, fill);
}

// Draws one whole frame into the current back buffer without swapping. The size is at least 1 x 1
// and is kept for the UI, the sprites and readPixels.
void GlesRenderer::draw(const RenderList& list) {
    drawCalls_ = 0;
    width_ = std::max(1, static_cast<int>(list.screenSize.x));
    height_ = std::max(1, static_cast<int>(list.screenSize.y));
    glViewport(0, 0, width_, height_);
    glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, 1);
    // glClear obeys the depth mask, so with writes off the old depth would survive into this
    // frame.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (list.hasCamera) {
        glm::mat4 viewProj = list.camera.projection * list.camera.view;
        drawSky(list, viewProj);
        drawMeshes(list, viewProj);
        drawParticles(list, viewProj);
    }
    drawUi(list);
}

// Fills the background with the full-screen triangle. Depth is neither tested nor written, so all
// that is drawn later goes over it.
void GlesRenderer::drawSky(const RenderList& list, const glm::mat4& viewProj) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glUseProgram(skyProg_.id);
    glUniformMatrix4fv(skyProg_.at("uInvViewProj"), 1, GL_FALSE, &glm::inverse(viewProj)[0][0]);
    // A far clip below 1 counts as 1, which keeps the division finite.
    glUniform1f(skyProg_.at("uRayScale"), 1.f / std::max(list.camera.farClip, 1.f));
    vec3 zenith = rgb(list.skyColor);
    // The horizon is 45% of the way from the sky colour to a pale grey: a red of 0.2 becomes 0.2 x
    // 0.55 + 0.92 x 0.45 = 0.524. drawMeshes uses the same mix as its fog colour, so the two must
    // be changed together.
    vec3 horizon = glm::mix(zenith, vec3(0.92f, 0.93f, 0.95f), 0.45f);
    glUniform3fv(skyProg_.at("uZenith"), 1, &zenith[0]);
    glUniform3fv(skyProg_.at("uHorizon"), 1, &horizon[0]);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    // drawMeshes does not set the mask itself; without this the meshes would leave no depth.
    glDepthMask(GL_TRUE);
}

// Draws the instances in batches of equal mesh and material, then the strips, and passes sprites
// on to paintPictures.
void GlesRenderer::drawMeshes(const RenderList& list, const glm::mat4& viewProj) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the scenes' world is left-handed
    glUseProgram(meshProg_.id);
    glUniformMatrix4fv(meshProg_.at("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    // Only the first light counts; with none in the list a default RenderLight is used.
    RenderLight light = list.lights.empty() ? RenderLight{} : list.lights.front();
    vec3 dir = glm::normalize(light.direction);
    vec3 lc = rgb(light.color) * light.intensity;
    vec3 horizon = glm::mix(rgb(list.skyColor), vec3(0.92f, 0.93f, 0.95f), 0.45f);
    glUniform3fv(meshProg_.at("uLightDir"), 1, &dir[0]);
    glUniform3fv(meshProg_.at("uLightColor"), 1, &lc[0]);
    vec3 amb = rgb(list.ambient);
    glUniform3fv(meshProg_.at("uAmbient"), 1, &amb[0]);
    glUniform3fv(meshProg_.at("uEye"), 1, &list.camera.position[0]);
    glUniform3fv(meshProg_.at("uFogColor"), 1, &horizon[0]);
    glUniform2f(meshProg_.at("uFog"), list.fogStart, list.fogEnd);

    // World sprites are pictures, painted with the UI (behind it, far ones first); the other
    // instances are sorted into batches, see-through materials last.
    std::vector<uint32_t> order, pictures;
    // A sprite whose material index is out of range stays with the meshes, because paintPictures
    // indexes the materials unchecked.
    for (uint32_t i = 0; i < list.meshes.size(); ++i) {
        const MeshInstance& m = list.meshes[i];
        (m.sprite && m.material < list.materials.size() ? pictures : order).push_back(i);
    }
    paintPictures(list, viewProj, pictures);
    // Alpha from 0.999 up counts as opaque, and so does a missing material, which setTint draws in
    // white. setTint uses the same limit to switch blending, so sorting and blending agree.
    auto clear = [&](uint32_t mat) { return mat < list.materials.size() && list.materials[mat].color.a < 0.999f; };
    // Equal mesh and material must end up side by side, as the batch loop only compares
    // neighbours. Names matter just for instances with id 0, which the ids cannot tell apart.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const MeshInstance &x = list.meshes[a], &y = list.meshes[b];
        bool cx = clear(x.material), cy = clear(y.material);
        if (cx != cy) return !cx;
        if (x.meshId != y.meshId) return x.meshId < y.meshId;
        if (x.meshId == 0 && x.mesh != y.mesh) return x.mesh < y.mesh;
        return x.material < y.material;
    });
    // Matrices go up in sorted order, so a batch that covers places i to j of order covers the
    // same places in the buffer.
    instanceData_.clear();
    for (uint32_t i : order) instanceData_.push_back(list.meshes[i].world);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(glm::mat4)),
                 instanceData_.data(), GL_STREAM_DRAW);
    auto setTint = [&](uint32_t mat) {
        vec4 c = mat < list.materials.size() ? rgba(list.materials[mat].color) : vec4(1);
        glUniform4fv(meshProg_.at("uTint"), 1, &c[0]);
        if (c.a < 0.999f) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
    };
    size_t i = 0;
    // Each turn takes the longest run of one mesh and material. Three crates in one material and a
    // fourth in another give the runs 0 to 3 and 3 to 4, hence two instanced draws.
    while (i < order.size()) {
        const MeshInstance& first = list.meshes[order[i]];
        size_t j = i + 1;
        while (j < order.size() && list.meshes[order[j]].meshId == first.meshId &&
               (first.meshId != 0 || list.meshes[order[j]].mesh == first.mesh) &&
               list.meshes[order[j]].material == first.material)
            ++j;
        // This may upload, which binds another array buffer and unbinds the vertex array, so both
        // bindings are made after it.
        Mesh& m = mesh(artOf(list), first);
        setTint(first.material);
        glBindVertexArray(m.vao);
        if (instancing_) {
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            // A matrix takes four attributes, one per column. The batch's start goes into the
            // pointer: for i = 3, column 1 begins at 3 x 64 + 16 = 208 bytes. Divisor 1 moves on
            // once per instance instead of once per vertex.
            for (int c = 0; c < 4; ++c) {
                glEnableVertexAttribArray(3 + c);
                glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                      reinterpret_cast<void*>(i * sizeof(glm::mat4) + c * sizeof(vec4)));
                glVertexAttribDivisor(3 + c, 1);
            }
            glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
            ++drawCalls_;
        } else {
            // With the arrays off, GL takes the constant values set by glVertexAttrib4fv, so every
            // instance gets its own matrix and its own draw call.
            for (int c = 0; c < 4; ++c) glDisableVertexAttribArray(3 + c);
            for (size_t k = i; k < j; ++k) {
                for (int c = 0; c < 4; ++c) glVertexAttrib4fv(3 + c, &instanceData_[k][c][0]);
                glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
                ++drawCalls_;
            }
        }
        i = j;
    }
    // Road strips: built once per path, drawn in place.
    for (const StripDraw& s : list.strips) {
        // The key alone decides: a strip whose centre or width changes under the same key keeps
        // its first mesh.
        auto it = strips_.find(s.key);
        if (it == strips_.end()) it = strips_.emplace(s.key, upload(Meshes::strip(s.centre, s.width))).first;
        setTint(s.material);
        glBindVertexArray(it->second.vao);
        // Strip vertices are already in world space, so the shader gets the identity as world
        // matrix.
        glm::mat4 id(1);
        for (int c = 0; c < 4; ++c) {
            glDisableVertexAttribArray(3 + c);
            glVertexAttrib4fv(3 + c, &id[c][0]);
        }
        glDrawElements(GL_TRIANGLES, it->second.count, GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
    }
    glBindVertexArray(0);
    // Particle quads and UI triangles follow without regard to their winding.
    glDisable(GL_CULL_FACE);
}

// Turns each sprite's unit square into the upright pixel box round its four projected corners, so
// a sprite turned in the world is still painted unrotated.
void GlesRenderer::paintPictures(const RenderList& list, const glm::mat4& viewProj,
                                 const std::vector<uint32_t>& pictures) {
    struct Placed {
        float depth;
        uint32_t index;
        vec2 min, max;
    };
    std::vector<Placed> placed;
    const vec2 screen(static_cast<float>(width_), static_cast<float>(height_));
    for (uint32_t i : pictures) {
        const glm::mat4 m = viewProj * list.meshes[i].world;
        vec2 lo(1e30f), hi(-1e30f);
        float depth = 0;
        bool behind = false;
        for (vec2 corner : {vec2(-0.5f, -0.5f), vec2(0.5f, -0.5f), vec2(0.5f, 0.5f), vec2(-0.5f, 0.5f)}) {
            vec4 clip = m * vec4(corner, 0, 1);
            // Dividing by a w near or below zero would throw the corner to a wrong place, so one
            // such corner drops the whole sprite.
            if (clip.w <= 1e-5f) behind = true;
            if (behind) break;
            vec3 ndc = vec3(clip) / clip.w;
            // Pixels count from the top left while NDC y points up: on 1280 x 720, NDC (0, 0)
            // gives (640, 360) and y = 1 gives row 0.
            vec2 px{(ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y};
            lo = glm::min(lo, px);
            hi = glm::max(hi, px);
            depth = ndc.z;
        }
        if (!behind) placed.push_back({depth, i, lo, hi});
    }
    // Larger depth is farther away and is painted first; equal depths keep the order of the list.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.depth > b.depth; });
    for (const Placed& p : placed) {
        const RenderMaterial& mat = list.materials[list.meshes[p.index].material];
        paint(artOf(list), spriteVerts_, mat.art, mat.texture.name, p.min, p.max, rgba(mat.color));
    }
}

// Draws each effect as instanced quads with built-in sizes and colours. No data per particle is
// uploaded. Depth testing is still on from drawMeshes, so meshes hide particles behind them, but
// particles write no depth and do not cut each other out.
void GlesRenderer::drawParticles(const RenderList& list, const glm::mat4& viewProj) {
    if (list.particles.empty()) return;
    glUseProgram(particleProg_.id);
    glUniformMatrix4fv(particleProg_.at("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    // The first column of the inverse view matrix is the camera's right axis in world space.
    vec3 right = glm::normalize(vec3(glm::inverse(list.camera.view)[0]));
    glUniform3fv(particleProg_.at("uCamRight"), 1, &right[0]);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(quadVao_);
    std::set<std::string> done;
    for (const ParticleDraw& p : list.particles) {
        if (!done.insert(p.effect).second) continue;  // one draw per effect
        bool weather = p.effect == "rain" || p.effect == "snow";
        // Rain and snow are centred on the camera and so go with it; other effects stay at their
        // own position.
        vec3 origin = weather ? list.camera.position : p.position;
        vec3 box(40, 30, 40);
        vec2 size(0.02f, 0.45f);
        vec4 color(0.75f, 0.8f, 0.9f, 0.55f);
        float fall = 22;
        // A rate of 100 gives 500 quads, 10 is raised to 200, and 1000 is held at 4000. Fire and
        // the other non-weather effects replace this with fixed counts.
        int count = std::clamp(static_cast<int>(p.rate * 5), 200, 4000);
        if (p.effect == "snow") {
            size = {0.09f, 0.09f}, color = {1, 1, 1, 0.9f}, fall = 2.5f;
        } else if (p.effect == "fire") {
            box = {1.5f, 2.5f, 1.5f}, size = {0.35f, 0.35f}, color = {1, 0.5f, 0.1f, 0.8f}, count = 120;
        } else if (!weather) {
            box = {2, 4, 2}, size = {0.6f, 0.6f}, color = {0.3f, 0.3f, 0.3f, 0.5f}, count = 80;
        }
        glUniform3fv(particleProg_.at("uOrigin"), 1, &origin[0]);
        glUniform3fv(particleProg_.at("uBox"), 1, &box[0]);
        glUniform1f(particleProg_.at("uTime"), p.time);
        glUniform1f(particleProg_.at("uFall"), fall);
        glUniform2fv(particleProg_.at("uSize"), 1, &size[0]);
        glUniform4fv(particleProg_.at("uColor"), 1, &color[0]);
        glUniform1i(particleProg_.at("uMode"), weather ? 0 : 1);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
        ++drawCalls_;
    }
    glDepthMask(GL_TRUE);
}

namespace {
// Dark for a light face, light for a dark one.
vec3 rimFor(vec3 face) {
    // Weighted by how bright each channel looks: (0.25, 0.7, 1.0) gives about 0.63 and a dark rim,
    // pure red gives 0.21 and a light one.
    float lum = 0.2126f * face.r + 0.7152f * face.g + 0.0722f * face.b;
    return lum > 0.45f ? vec3(0.07f, 0.09f, 0.12f) : vec3(0.93f, 0.95f, 0.98f);
}
}  // namespace

// Turns the UI into one vertex list and draws it in order, switching textures only where a raw
// picture interrupts the atlas.
void GlesRenderer::drawUi(const RenderList& list) {
    // World pictures first (behind the UI), then the UI in its own order.
    uiVerts_ = std::move(spriteVerts_);
    // A moved-from vector has no promised contents, so it is emptied for the next frame's sprites.
    spriteVerts_.clear();
    for (const UiRect& u : list.ui) {
        vec4 c = rgba(u.color);
        float dim = u.interactable ? 1.f : 0.55f;
        switch (u.kind) {
            case UiRect::Kind::Rect: atlas_.rect(uiVerts_, u.min, u.max, c); break;
            case UiRect::Kind::Image: {
                vec4 col = c;
                if (u.pressed) col = vec4(vec3(col) * 0.7f, col.a);
                col.a *= dim;
                paint(artOf(list), uiVerts_, u.art, u.sprite, u.min, u.max, col, u.fill);
                break;
            }
            case UiRect::Kind::RawImage:
                // Only the place is noted here: the count of atlas vertices so far tells later
                // where to interrupt them. Without a picture a darkened rectangle fills the spot.
                if (u.picture)
                    pictureDraws_.push_back({uiVerts_.size(), u.min, u.max, c, u.picture});
                else
                    atlas_.rect(uiVerts_, u.min, u.max, c * vec4(0.5f, 0.5f, 0.55f, 1));
                break;
            case UiRect::Kind::Button: {
                vec4 col = c;
                if (u.pressed) col = vec4(vec3(col) * 0.7f, col.a);
                col.a *= dim;
                // A rim of the opposite lightness round the face: the button stands out on light
                // pavement and sky as on dark road.
                vec2 size = u.max - u.min;
                // Both scale with the button but never fall below 2 pixels: 200 x 50 gives a rim
                // and a lower edge of 3 each.
                float rim = std::max(2.f, std::min(size.x, size.y) * 0.06f);
                float edge = std::max(2.f, size.y * 0.06f);
                atlas_.rect(uiVerts_, u.min, u.max, vec4(rimFor(vec3(col)), col.a));
                atlas_.rect(uiVerts_, u.min + rim, u.max - rim, vec4(vec3(col) * 0.55f, col.a));
                // The face stops short of the darker layer beneath it, which leaves a shaded strip
                // along the bottom.
                atlas_.rect(uiVerts_, u.min + rim, {u.max.x - rim, u.max.y - rim - edge}, col);
                break;
            }
            case UiRect::Kind::Slider: {
                vec2 size = u.max - u.min;
                bool vertical = size.y > size.x;
                float v = std::clamp(u.value, 0.f, 1.f);
                // A light rim round a dark track, and a dark rim round the light knob: one of
                // the two shows on any ground.
                vec4 rim(0.93f, 0.95f, 0.98f, 0.95f * dim), track(0.08f, 0.09f, 0.11f, 0.9f * dim);
                vec4 fill(0.25f, 0.7f, 1.0f, 0.9f * dim), knobRim(0.07f, 0.09f, 0.12f, dim);
                vec4 knob = u.pressed ? vec4(0.85f, 0.9f, 1, dim) : vec4(1, 1, 1, dim);
                auto knobAt = [&](vec2 a, vec2 b) {
                    float r = std::max(1.5f, std::min(b.x - a.x, b.y - a.y) * 0.12f);
                    atlas_.rect(uiVerts_, a, b, knobRim);
                    atlas_.rect(uiVerts_, a + r, b - r, knob);
                };
                if (vertical) {
                    float cx = (u.min.x + u.max.x) * 0.5f, half = size.x * kSliderTrackHalf;
                    float r = std::max(2.f, half * 0.16f);
                    // Value 0 is at the bottom: from y = 100 to 300, a value of 0.25 puts the knob
                    // at 250.
                    float y = u.max.y - v * size.y;
                    atlas_.rect(uiVerts_, {cx - half, u.min.y}, {cx + half, u.max.y}, rim);
                    atlas_.rect(uiVerts_, {cx - half + r, u.min.y + r}, {cx + half - r, u.max.y - r}, track);
                    // The fill keeps a dark line round it, so its edge shows on ground of its own lightness.
                    float f = r * 2;
                    // Near value 0 the fill would have its top below its bottom, so it is left
                    // out.
                    if (y < u.max.y - f)
                        atlas_.rect(uiVerts_, {cx - half + f, std::max(y, u.min.y + f)}, {cx + half - f, u.max.y - f},
                                    fill);
                    float k = size.x * 0.45f;
                    knobAt({cx - k, y - k * 0.45f}, {cx + k, y + k * 0.45f});
                } else {
                    // The horizontal form grows from left to right and has no fill, just rim,
                    // track and knob.
                    float cy = (u.min.y + u.max.y) * 0.5f, half = size.y * kSliderTrackHalf;
                    float r = std::max(2.f, half * 0.16f);
                    float x = u.min.x + v * size.x;
                    atlas_.rect(uiVerts_, {u.min.x, cy - half}, {u.max.x, cy + half}, rim);
                    atlas_.rect(uiVerts_, {u.min.x + r, cy - half + r}, {u.max.x - r, cy + half - r}, track);
                    float k = size.y * 0.45f;
                    knobAt({x - k * 0.45f, cy - k}, {x + k * 0.45f, cy + k});
                }
                break;
            }
            case UiRect::Kind::Text: {
                // The shadow is shifted by a pixel up to size 18 and by 2 at size 36; it is added
                // first so that the text covers it.
                float shadow = std::max(1.f, u.fontSize / 18);
                atlas_.text(uiVerts_, u.text, u.font, u.fontSize, u.min + shadow, u.max + shadow,
                            vec4(0, 0, 0, 0.6f * c.a), u.alignLeft);
                atlas_.text(uiVerts_, u.text, u.font, u.fontSize, u.min, u.max, c, u.alignLeft);
                break;
            }
        }
    }
    if (uiVerts_.empty() && pictureDraws_.empty()) return;
    // Each picture is a quad after the atlas's vertices, drawn where it falls in the UI's order.
    const size_t atlasEnd = uiVerts_.size();
    for (const PictureDraw& d : pictureDraws_) {
        const vec2 a = d.min, b = d.max;
        // Two triangles per picture, with texture (0, 0) at the top left, where the first row of
        // the pixels belongs.
        const UiVertex q[6] = {{a, {0, 0}, d.color}, {{b.x, a.y}, {1, 0}, d.color}, {b, {1, 1}, d.color},
                               {a, {0, 0}, d.color}, {b, {1, 1}, d.color},          {{a.x, b.y}, {0, 1}, d.color}};
        uiVerts_.insert(uiVerts_.end(), q, q + 6);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProg_.id);
    glUniform2f(uiProg_.at("uScreen"), static_cast<float>(width_), static_cast<float>(height_));
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(uiProg_.at("uAtlas"), 0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts_.size() * sizeof(UiVertex)), uiVerts_.data(),
                 GL_STREAM_DRAW);
    // Draws a stretch of atlas vertices. It sets texture and mode each time, since a picture drawn
    // in between changed both.
    auto atlasRange = [&](size_t from, size_t to) {
        if (to <= from) return;
        glUniform1i(uiProg_.at("uPicture"), 0);
        glBindTexture(GL_TEXTURE_2D, atlasTex_);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(from), static_cast<GLsizei>(to - from));
        ++drawCalls_;
    };
    for (auto& t : pictureTextures_) t.used = false;
    size_t done = 0;
    // With 30 atlas vertices and pictures noted at 12 and 18, the draws are 0 to 12, the quad at
    // 30, 12 to 18, the quad at 36, then 18 to 30 after the loop.
    for (size_t i = 0; i < pictureDraws_.size(); ++i) {
        atlasRange(done, pictureDraws_[i].at);
        done = pictureDraws_[i].at;
        if (unsigned tex = pictureTexture(pictureDraws_[i].picture)) {
            glUniform1i(uiProg_.at("uPicture"), 1);
            glBindTexture(GL_TEXTURE_2D, tex);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(atlasEnd + i * 6), 6);
            ++drawCalls_;
        }
    }
    atlasRange(done, atlasEnd);
    pictureDraws_.clear();
    // Pictures no longer shown give their textures back.
    std::erase_if(pictureTextures_, [](const PictureTexture& t) {
        // Deleting inside the test works because erase_if asks once per entry, and an entry whose
        // texture goes is removed with it.
        if (!t.used) glDeleteTextures(1, &t.id);
        return !t.used;
    });
    glBindVertexArray(0);
}

// Blocks until GL has carried out all commands so far; DesktopApp calls it each frame under the
// offscreen driver to keep work from piling up.
void GlesRenderer::finish() { glFinish(); }

// Reads the back buffer at the size of the last draw, and fails if nothing was drawn yet. After a
// swap its contents are undefined, so DesktopApp::run draws once more first. On failure rgba is
// left as it was.
bool GlesRenderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba) const {
    if (width_ <= 0 || height_ <= 0) return false;
    width = width_;
    height = height_;
    std::vector<uint8_t> flipped(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // GL keeps an error flag until it is asked for, so one raised by an earlier call also ends up
    // here.
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(flipped.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // GL delivers the bottom row first and a picture file wants the top one: at height 720, row 0
    // is copied from row 719.
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[static_cast<size_t>(y) * row], &flipped[static_cast<size_t>(height - 1 - y) * row], row);
    return true;
}
