#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/media/Material.h"

class RoutePath;

// A road drawn along a route path: a ribbon `width` wide with its lane markings, lying
// `lift` above the path so it shows over flat ground slabs.
class RoadStrip : public Component {
public:
    Ref<RoutePath> path;
    Ref<Material> material;
    float width = 8;
    float lift = 0.03f;
    float spacing = 2;  // metres between the ribbon's cross-sections
};
