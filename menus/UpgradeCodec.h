#pragma once
#include "menus/Upgrade.h"
#include "platform/scene/FieldCodec.h"

// In scene files a record is an object with any of the six fields:
//   {"orignalColor": "#FFC000", "_hexColor": "#2060FF", "ColorChangeMat": "/Materials/Paint0:Material",
//    "TextureChangeMat": "/Materials/Side0:Material", "sideTexture": "side_sport",
//    "orginalSideTexture": "side_stock"}
template <>
struct FieldCodec<Upgrade> {
    static bool read(const Json& j, Upgrade& out, FieldContext& ctx);
};
