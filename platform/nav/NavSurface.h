#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class Registry;

// Walkable ground for navigation: the top face of a box (local size, centred on the object).
// The scene builds its navigation mesh from the active surfaces once it has loaded, and again
// before the next navigation step whenever a surface is enabled, disabled, shown or hidden
// (one rebuild for any number of such changes in a frame). Moving or resizing a surface from
// code takes effect at the next rebuild; Scene::markNavDirty asks for one.
class NavSurface : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    vec3 size{10, 0.2f, 10};

    void onEnable() override;
    void onDisable() override;
};
