#pragma once
#include "platform/core/Component.h"

// Gives the sound device the player's effects and engine volumes when its scene starts (the
// settings panel does so again as they change). One per scene that plays sound, anywhere.
class SoundLevels : public Component {
public:
    void awake() override;
};
