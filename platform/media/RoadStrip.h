#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/media/Material.h"

class Registry;

class RoutePath;

// A road drawn along a route path: a ribbon `width` wide with its lane markings, lying
// `lift` above the path so it shows over flat ground slabs.
class RoadStrip : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<RoutePath> path;
    Ref<Material> material;
    float width = 8;
    float lift = 0.03f;
    float spacing = 2;  // metres between the ribbon's cross-sections
};
