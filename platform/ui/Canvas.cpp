/*
 * Works out how many screen pixels one reference unit takes, and reads the canvas fields from
 * scene files.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include "platform/scene/Registry.h"

float Canvas::scaleFor(vec2 screenSize) const {
    return scaleFor(screenSize, referenceResolution, matchWidthOrHeight, screenMatchMode);
}

float Canvas::scaleFor(vec2 screen, vec2 ref, float match, MatchMode mode) {
    // Written as negated tests so that NaN is caught along with zero and negative sizes, which
    // would break the division or the logarithm.
    if (!(ref.x > 0) || !(ref.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1;
    // With a 1280 x 720 reference, a 2560 x 720 screen gives min(2, 1) = 1.
    if (mode == MatchMode::Expand) return std::min(screen.x / ref.x, screen.y / ref.y);
    // A match that is NaN or infinite counts as an even blend.
    float m = std::clamp(std::isfinite(match) ? match : 0.5f, 0.f, 1.f);
    // Blend in log space, so a screen twice as wide and half as high keeps the scale at 1.
    float lw = std::log2(screen.x / ref.x), lh = std::log2(screen.y / ref.y);
    // For 2560 x 720 against 1280 x 720, lw is 1 and lh is 0, so a match of 0.5 gives 2^0.5, about
    // 1.41.
    return std::exp2(lw + (lh - lw) * m);
}

template <>
struct FieldCodec<Canvas::MatchMode> {
    static bool read(const Json& j, Canvas::MatchMode& out, FieldContext& ctx) {
        if (j == "MatchWidthOrHeight") {
            out = Canvas::MatchMode::MatchWidthOrHeight;
            return true;
        }
        if (j == "Expand") {
            out = Canvas::MatchMode::Expand;
            return true;
        }
        return ctx.fail("expected a screen match mode: \"MatchWidthOrHeight\" or \"Expand\"");
    }
};

void Canvas::bind(Registry& r) {
    r.add<Canvas>("Canvas")
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("screenMatchMode", &Canvas::screenMatchMode)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortingOrder", &Canvas::sortingOrder);
}
