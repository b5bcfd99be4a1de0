#pragma once
#include <string>
#include <vector>

#include "platform/desktop/UiAtlas.h"

// The game ships no pictures: each sprite name it uses is drawn here from the atlas's pieces
// (rectangles, discs, rings, arrows, glyphs), so a whole screen still takes one draw call.
// Names it does not know are plain rectangles in the widget's colour.
class SpritePainter {
public:
    explicit SpritePainter(const UiAtlas& atlas) : atlas_(atlas) {}

    // Paints `sprite` into the rectangle, tinted; `fill` (0..1) crops fill bars from the left.
    void paint(std::vector<UiVertex>& out, const std::string& sprite, vec2 min, vec2 max, vec4 tint,
               float fill = 1) const;

private:
    // A traffic light told by shape and place as well as colour: a housing of three slots, red a
    // bar at the top, amber a triangle in the middle, green a disc at the bottom; `lit` 0, 1, 2.
    void lamp(std::vector<UiVertex>& out, int lit, vec2 min, vec2 max, vec4 tint) const;
    void bus(std::vector<UiVertex>& out, vec2 min, vec2 max, vec4 paint, bool upgraded, vec4 tint) const;
    void padlock(std::vector<UiVertex>& out, vec2 min, vec2 max, vec4 tint) const;
    void marker(std::vector<UiVertex>& out, const std::string& sprite, vec2 min, vec2 max, vec4 tint) const;
    void city(std::vector<UiVertex>& out, vec2 min, vec2 max, vec4 tint) const;
    void skyline(std::vector<UiVertex>& out, vec2 min, vec2 max, vec4 tint) const;

    const UiAtlas& atlas_;
};
