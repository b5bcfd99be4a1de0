/*
 * Registers the road's path and material references and its three measurements under their member
 * names for scene files to fill in.
 */
#include "platform/media/RoadStrip.h"
#include "platform/media/Material.h"
#include "platform/paths/RoutePath.h"
#include "platform/scene/Registry.h"

void RoadStrip::bind(Registry& r) {
    r.add<RoadStrip>("RoadStrip")
        .field("path", &RoadStrip::path)
        .field("material", &RoadStrip::material)
        .field("width", &RoadStrip::width)
        .field("lift", &RoadStrip::lift)
        .field("spacing", &RoadStrip::spacing);
}
