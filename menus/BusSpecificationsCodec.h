#pragma once
#include "menus/BusSpecifications.h"
#include "platform/scene/FieldCodec.h"

// In scene files a record is an object with any of the four bars:
//   {"topSpeed": 0.5, "acceleration": 0.4, "handling": 0.6, "weight": 0.7}
template <>
struct FieldCodec<BusSpecifications> {
    static bool read(const Json& j, BusSpecifications& out, FieldContext& ctx);
};
