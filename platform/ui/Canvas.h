#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class Registry;

// Root of a screen layout. Widgets below it are placed on a reference resolution that is scaled
// to the screen, so a layout authored for 1280 x 720 fits any window or phone. The scale follows
// the width, the height, or a blend of both (`matchWidthOrHeight` 0 = width, 1 = height); or,
// with `Expand`, the smaller of the two, so the canvas is never smaller than the reference in
// either direction and a layout that fits the reference fits every window shape.
// Widgets with no canvas above them lay out on the whole screen with the same defaults.
class Canvas : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    enum class MatchMode { MatchWidthOrHeight, Expand };
    vec2 referenceResolution{1280, 720};
    MatchMode screenMatchMode = MatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;  // higher draws (and takes pointers) above lower

    // Reference units to screen pixels.
    float scaleFor(vec2 screenSize) const;
    static float scaleFor(vec2 screenSize, vec2 reference, float match, MatchMode mode = MatchMode::MatchWidthOrHeight);
};
