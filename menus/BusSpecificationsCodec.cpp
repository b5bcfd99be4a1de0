/*
 * Reads a bus record from scene JSON by matching each key to one of the four bars and passing its
 * value to the float codec.
 */
#include "menus/BusSpecificationsCodec.h"
#include "platform/scene/FieldCodec.h"

bool FieldCodec<BusSpecifications>::read(const Json& j, BusSpecifications& out, FieldContext& ctx) {
    if (!j.is_object())
        return ctx.fail("expected a bus record {\"topSpeed\", \"acceleration\", \"handling\", \"weight\"}");
    // Bars absent from the object keep the value `out` came with. On a failure, fields read
    // earlier stay written.
    for (auto& [key, value] : j.items()) {
        float* bar = key == "topSpeed"       ? &out.topSpeed
                     : key == "acceleration" ? &out.acceleration
                     : key == "handling"     ? &out.handling
                     : key == "weight"       ? &out.weight
                                             : nullptr;
        if (!bar) return ctx.fail("unknown bus record field '" + key + "'");
        if (!FieldCodec<float>::read(value, *bar, ctx)) return ctx.fail(key + ": " + ctx.error);
    }
    return true;
}
