#pragma once
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Ref.h"
#include "platform/media/Material.h"

// How one garage bus looks in play, stock and upgraded: two paint colours as colour texts, the
// material they go on, two side textures and the material those go on.
struct Upgrade {
    std::string orignalColor;
    std::string _hexColor;
    Ref<Material> ColorChangeMat;
    Ref<Material> TextureChangeMat;
    Texture sideTexture;
    Texture orginalSideTexture;
};
