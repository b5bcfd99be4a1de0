#pragma once
#include "platform/core/Component.h"

// On the on-screen traffic light: with the player's "SafeLights" setting off, its lamps show
// the plain discs told by colour alone ("lamp_red_plain", ...); on, as shipped, the lamps are
// told by shape and place as well (the sprites "lamp_red", "lamp_amber", "lamp_green").
class LampStyle : public Component {
public:
    void awake() override;
};
