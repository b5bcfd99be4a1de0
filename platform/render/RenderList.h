#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Math.h"

// What one frame shows, as plain data: the engine fills it from the active scene, a renderer
// draws it. Nothing here points into the scene, so a renderer may keep it past the frame.
struct RenderCamera {
    glm::mat4 view{1}, projection{1};
    vec3 position{0};
    bool orthographic = false;
};

struct RenderLight {
    vec3 direction{0.3f, -1, 0.5f};  // world, pointing where the light goes
    Color color{1, 1, 1, 1};
    float intensity = 1;
};

struct MeshInstance {
    std::string mesh;      // a built-in shape name ("box", "cylinder", ...)
    uint32_t material = 0;  // index into RenderList::materials
    glm::mat4 world{1};
};

struct RenderMaterial {
    Color color{1, 1, 1, 1};
    Texture texture;
};

struct ParticleDraw {
    std::string effect;  // "rain", "snow", ...
    vec3 position{0};
    float rate = 0;
};

// Screen-space UI, in draw order (back to front), pixels with the origin at the top left.
struct UiRect {
    enum class Kind : uint8_t { Rect, Image, RawImage, Text };
    Kind kind = Kind::Rect;
    vec2 min{0}, max{0};
    Color color{1, 1, 1, 1};
    std::string sprite;  // sprite, picture or font name
    std::string text;
    float fill = 1;      // image fill amount, 0..1 from the left
    float fontSize = 32;
    bool pressed = false;
};

struct RenderList {
    RenderCamera camera;
    bool hasCamera = false;
    Color clearColor{0.5f, 0.7f, 0.9f, 1};
    std::string sky;  // the sky material's texture or name, empty for the clear colour
    Color skyColor{0.5f, 0.7f, 0.9f, 1};
    std::vector<RenderLight> lights;
    std::vector<RenderMaterial> materials;
    std::vector<MeshInstance> meshes;
    std::vector<ParticleDraw> particles;
    std::vector<UiRect> ui;
    vec2 screenSize{1280, 720};

    void clear() {
        hasCamera = false;
        sky.clear();
        lights.clear();
        materials.clear();
        meshes.clear();
        particles.clear();
        ui.clear();
    }
};
