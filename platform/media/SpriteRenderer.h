#pragma once
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

// A flat picture in the world at its object's place, facing the camera's way (map markers);
// `color` tints it.
class SpriteRenderer : public Component {
public:
    Sprite sprite;
    Color color{};
};
