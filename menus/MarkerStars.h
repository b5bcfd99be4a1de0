#pragma once
#include "platform/core/Component.h"
#include "platform/media/SpriteRenderer.h"

class Registry;

// The most stars won on a level and its best time, under its marker on the level map: the
// marker's name is its global level number. Hidden for a level with no record yet.
class MarkerStars : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<SpriteRenderer> stars;  // shows "stars_N_S": N stars (0 to 3), S whole seconds of the best time

    void start() override;
};
