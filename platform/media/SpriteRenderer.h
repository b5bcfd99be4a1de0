#pragma once
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class Registry;

// A flat picture in the world at its object's place, facing the camera's way (map markers);
// `color` tints it; `size` is its width and height in the object's units, apart from the
// object's scale, so a background can be large without scaling the objects under it.
class SpriteRenderer : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Sprite sprite;
    Color color{};
    vec2 size{1, 1};
    // `sprite` as an id in the art book, found again only when the name or book changes.
    mutable ArtCache art;
};
