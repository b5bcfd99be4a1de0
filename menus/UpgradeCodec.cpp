/*
 * Reads one garage upgrade record from scene JSON. Each key selects the codec for its member's
 * type: text, material reference or texture. An unknown key stops the read with an error, while an
 * omitted key leaves its member as it was.
 */
#include "menus/UpgradeCodec.h"
#include "platform/media/Material.h"
#include "platform/scene/FieldCodec.h"

bool FieldCodec<Upgrade>::read(const Json& j, Upgrade& out, FieldContext& ctx) {
    if (!j.is_object()) return ctx.fail("expected an upgrade record {\"orignalColor\", \"_hexColor\", ...}");
    for (auto& [key, value] : j.items()) {
        bool ok = true;
        if (key == "orignalColor")
            ok = FieldCodec<std::string>::read(value, out.orignalColor, ctx);
        else if (key == "_hexColor")
            ok = FieldCodec<std::string>::read(value, out._hexColor, ctx);
        else if (key == "ColorChangeMat")
            ok = FieldCodec<Ref<Material>>::read(value, out.ColorChangeMat, ctx);
        else if (key == "TextureChangeMat")
            ok = FieldCodec<Ref<Material>>::read(value, out.TextureChangeMat, ctx);
        else if (key == "sideTexture")
            ok = FieldCodec<Texture>::read(value, out.sideTexture, ctx);
        else if (key == "orginalSideTexture")
            ok = FieldCodec<Texture>::read(value, out.orginalSideTexture, ctx);
        else
            return ctx.fail("unknown upgrade field '" + key + "'");
        // All branches share this check, so a failed value is reported with its key in front.
        if (!ok) return ctx.fail(key + ": " + ctx.error);
    }
    return true;
}
