#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Math.h"
#include "platform/media/Texture2D.h"

class ArtBook;

// What one frame shows, as plain data: the engine fills it from the active scene, a renderer
// draws it. Nothing here points into the scene, so a renderer may keep it past the frame.
struct RenderCamera {
    glm::mat4 view{1}, projection{1};
    vec3 position{0};
    float farClip = 1000;
    bool orthographic = false;
};

struct RenderLight {
    vec3 direction{0.35f, -1, 0.45f};  // world, pointing where the light goes
    Color color{1, 0.97f, 0.9f, 1};
    float intensity = 0.85f;
};

struct MeshInstance {
    std::string mesh;       // the mesh's name ("box", "bus", ...)
    uint32_t material = 0;  // index into RenderList::materials
    glm::mat4 world{1};
    // A world sprite: a picture (its material's art id) that a renderer may paint
    // flat with the UI, behind it, instead of as a lit quad.
    bool sprite = false;
    uint32_t meshId = 0;  // the mesh in RenderList::art; 0 when the book has none of that name
};

struct RenderMaterial {
    Color color{1, 1, 1, 1};
    Texture texture;   // a world sprite's picture by name only in a list made without an art book
    uint32_t art = 0;  // a world sprite's picture in RenderList::art
};

struct ParticleDraw {
    std::string effect;  // "rain", "snow", "fire", "smoke"
    vec3 position{0};
    float rate = 0;
    float time = 0;  // seconds the effect has been playing
};

// A ribbon along a route path (a road with its markings); `key` stays the same while the
// path does, so a renderer builds its mesh once.
struct StripDraw {
    std::string key;
    std::vector<vec3> centre;  // world points along the path, evenly spaced
    float width = 8;
    uint32_t material = 0;
};

// Screen-space UI, in draw order (back to front), pixels with the origin at the top left.
struct UiRect {
    enum class Kind : uint8_t { Rect, Image, RawImage, Text, Button, Slider };
    enum class Font : uint8_t { Sans, Mono };
    Kind kind = Kind::Rect;
    vec2 min{0}, max{0};
    Color color{1, 1, 1, 1};
    std::string sprite;  // sprite, picture or font name
    std::string text;
    float fill = 1;       // image fill amount, 0..1 from the left
    float fontSize = 32;  // pixels, already scaled to the screen
    float value = 0;      // a slider's value, 0..1
    Font font = Font::Sans;
    bool pressed = false;
    bool interactable = true;
    bool alignLeft = false;  // text from the rectangle's left edge instead of centred
    // A raw image's decoded picture (downloaded content); shared and never changed once decoded.
    std::shared_ptr<const Texture2D> picture;
    uint32_t art = 0;  // an image's picture in RenderList::art (0: a plain rectangle)
};

struct RenderList {
    RenderCamera camera;
    bool hasCamera = false;
    Color clearColor{0.5f, 0.7f, 0.9f, 1};
    std::string sky;  // the sky material's texture or name, empty for the clear colour
    Color skyColor{0.53f, 0.72f, 0.91f, 1};
    Color ambient{0.45f, 0.47f, 0.52f, 1};
    // Fog from `fogStart` to `fogEnd` metres from the camera, toward the sky's horizon colour.
    float fogStart = 120, fogEnd = 600;
    std::vector<RenderLight> lights;
    std::vector<RenderMaterial> materials;
    std::vector<MeshInstance> meshes;
    std::vector<StripDraw> strips;
    std::vector<ParticleDraw> particles;
    std::vector<UiRect> ui;
    vec2 screenSize{1280, 720};
    // The meshes and pictures the ids above name; made once, outliving every list.
    const ArtBook* art = nullptr;

    // Every frame starts from the defaults, so nothing of the scene shown before (a flat map's
    // full ambient light, its sky) carries over into the next one.
    void clear() {
        const RenderList fresh;
        hasCamera = false;
        camera = fresh.camera;
        clearColor = fresh.clearColor;
        skyColor = fresh.skyColor;
        ambient = fresh.ambient;
        fogStart = fresh.fogStart;
        fogEnd = fresh.fogEnd;
        sky.clear();
        lights.clear();
        materials.clear();
        meshes.clear();
        strips.clear();
        particles.clear();
        ui.clear();
    }
    // Draw calls a batching renderer makes for this list: one per mesh and material pair, one
    // per strip and particle effect, the sky, and one for the whole UI with the world sprites.
    size_t drawCalls() const;
};
