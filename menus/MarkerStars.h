#pragma once
#include "platform/core/Component.h"
#include "platform/media/SpriteRenderer.h"

// The most stars won on a level, under its marker on the level map: the marker's name is its
// global level number. Hidden for a level with no stars yet.
class MarkerStars : public Component {
public:
    Ref<SpriteRenderer> stars;  // shows "stars_1" to "stars_3"

    void start() override;
};
