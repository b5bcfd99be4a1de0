#pragma once
#include <string>

#include "platform/core/Assets.h"

// One icon of the cross-promotion panel: the picture and the address a tap opens.
struct IconInfo {
    Sprite icon;
    std::string link;
};
