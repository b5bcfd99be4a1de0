#pragma once
#include "platform/core/Component.h"

class Registry;

// Gives the sound device the player's effects and engine volumes when its scene starts (the
// settings panel does so again as they change). One per scene that plays sound, anywhere.
class SoundLevels : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    void awake() override;
};
