#include "route/RotateParking.h"

#include "platform/Registry.h"

namespace {
const Registrar reg([](Registry& r) { r.add<RotateParking>("RotateParking"); });
}  // namespace
