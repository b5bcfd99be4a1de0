#pragma once
#include "platform/scene/FieldCodec.h"
#include "promotion/IconInfo.h"

// In scene files: {"icon": "icon_coach", "link": "https://..."}.
template <>
struct FieldCodec<IconInfo> {
    static bool read(const Json& j, IconInfo& out, FieldContext& ctx);
};
