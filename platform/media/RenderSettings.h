#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/media/Material.h"

class Registry;

class Scene;

// Scene-wide drawing settings: the sky. One per scene; `of` finds it or makes it.
class RenderSettings : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<Material> skybox;

    // The scene's settings: the first active RenderSettings, or a new root object
    // "RenderSettings" carrying one when the scene has none.
    static RenderSettings& of(Scene& scene);
};
