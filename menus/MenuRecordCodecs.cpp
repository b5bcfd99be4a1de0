/*
 * Reads link and notification records from scene JSON. Both codecs pass a table of field names and
 * member pointers to one shared reader, which walks the keys present in the JSON and writes each
 * value through its member pointer.
 */
#include "menus/MenuRecordCodecs.h"
#include "platform/scene/FieldCodec.h"

namespace {
// A record of named text fields; anything else is an error naming the field.
template <class R, size_t N>
bool readTexts(const Json& j, R& out, FieldContext& ctx, const char* what,
               const std::pair<const char*, std::string R::*> (&fields)[N]) {
    if (!j.is_object()) return ctx.fail(std::string("expected ") + what);
    // Only keys that are present are visited, so an omitted field keeps the value already in out
    // and is no error. Fields read before a failure stay written.
    for (auto& [key, value] : j.items()) {
        bool known = false;
        for (auto& [name, member] : fields)
            if (key == name) {
                known = true;
                // The key is put in front of the inner error so the message names the field.
                if (!FieldCodec<std::string>::read(value, out.*member, ctx)) return ctx.fail(key + ": " + ctx.error);
            }
        if (!known) return ctx.fail("unknown field '" + key + "' in " + what);
    }
    return true;
}
}  // namespace

bool FieldCodec<HyperLinkDetails>::read(const Json& j, HyperLinkDetails& out, FieldContext& ctx) {
    static const std::pair<const char*, std::string HyperLinkDetails::*> kFields[] = {
        {"hyperlinkName", &HyperLinkDetails::hyperlinkName}, {"hyperlinkURL", &HyperLinkDetails::hyperlinkURL}};
    return readTexts(j, out, ctx, "a link record {\"hyperlinkName\", \"hyperlinkURL\"}", kFields);
}

bool FieldCodec<notificationData>::read(const Json& j, notificationData& out, FieldContext& ctx) {
    static const std::pair<const char*, std::string notificationData::*> kFields[] = {
        {"Line1", &notificationData::Line1}, {"Line2", &notificationData::Line2}};
    return readTexts(j, out, ctx, "a notification text {\"Line1\", \"Line2\"}", kFields);
}
