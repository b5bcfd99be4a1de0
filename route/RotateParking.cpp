/*
 * Registers the marker component under the name scene files use.
 */
#include "route/RotateParking.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

void RotateParking::bind(Registry& r) {
    r.add<RotateParking>("RotateParking");
}
