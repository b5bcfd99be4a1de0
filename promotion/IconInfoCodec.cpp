/*
 * Fills an IconInfo from a JSON object by handing each value to the codec of its field's type.
 */
#include "promotion/IconInfoCodec.h"
#include "platform/scene/FieldCodec.h"

bool FieldCodec<IconInfo>::read(const Json& j, IconInfo& out, FieldContext& ctx) {
    if (!j.is_object()) return ctx.fail("expected an icon record {\"icon\", \"link\"}");
    // A key that is absent leaves its field in out unchanged, and fields read before a failure
    // stay written.
    for (auto& [key, value] : j.items()) {
        bool ok = true;
        if (key == "icon")
            ok = FieldCodec<Sprite>::read(value, out.icon, ctx);
        else if (key == "link")
            ok = FieldCodec<std::string>::read(value, out.link, ctx);
        else
            return ctx.fail("unknown icon field '" + key + "'");
        if (!ok) return ctx.fail(key + ": " + ctx.error);
    }
    return true;
}
