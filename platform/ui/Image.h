#pragma once
#include "platform/core/Assets.h"
#include "platform/ui/Widget.h"

class Registry;

// A rectangle with a colour, a sprite and a fill amount (bars, icons, backdrops).
class Image : public Widget {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Sprite sprite;
    float fillAmount = 1;  // 0..1 of the image shown; setFillAmount keeps it there
    void setFillAmount(float f);
    // `sprite` as an id in the art book, found again only when the name or book changes.
    mutable ArtCache art;
};
