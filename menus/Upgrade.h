#pragma once
#include <string>

#include "platform/Material.h"
#include "platform/Registry.h"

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

// In scene files a record is an object with any of the six fields:
//   {"orignalColor": "#FFC000", "_hexColor": "#2060FF", "ColorChangeMat": "/Materials/Paint0:Material",
//    "TextureChangeMat": "/Materials/Side0:Material", "sideTexture": "side_sport",
//    "orginalSideTexture": "side_stock"}
template <>
struct FieldCodec<Upgrade> {
    static bool read(const Json& j, Upgrade& out, FieldContext& ctx);
};
