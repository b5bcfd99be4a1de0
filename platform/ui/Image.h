#pragma once
#include "platform/core/Assets.h"
#include "platform/ui/Widget.h"

// A rectangle with a colour, a sprite and a fill amount (bars, icons, backdrops).
class Image : public Widget {
public:
    Sprite sprite;
    float fillAmount = 1;  // 0..1 of the image shown; setFillAmount keeps it there
    void setFillAmount(float f);
};
