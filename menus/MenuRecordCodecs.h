#pragma once
#include "menus/HyperLinkDetails.h"
#include "menus/notificationData.h"
#include "platform/scene/FieldCodec.h"

// In scene files: {"hyperlinkName": "terms", "hyperlinkURL": "https://..."}
template <>
struct FieldCodec<HyperLinkDetails> {
    static bool read(const Json& j, HyperLinkDetails& out, FieldContext& ctx);
};

// In scene files: {"Line1": "title", "Line2": "message"}
template <>
struct FieldCodec<notificationData> {
    static bool read(const Json& j, notificationData& out, FieldContext& ctx);
};
