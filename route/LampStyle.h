#pragma once
#include "platform/core/Component.h"

class Registry;

// On the on-screen traffic light and on each pole: with the player's "SafeLights" setting off,
// the lamps are the plain discs and balls told by colour alone ("lamp_red_plain", ...; spheres);
// on, as shipped, they are told by shape and place as well (the sprites "lamp_red", "lamp_amber",
// "lamp_green"; the pole's bar, diamond and ball).
class LampStyle : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    void awake() override;
};
