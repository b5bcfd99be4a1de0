#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/ContentReader.h"
#include "platform/core/Math.h"
#include "platform/render/ArtBook.h"
#include "platform/render/RenderList.h"

struct UiVertex {
    vec2 pos;
    vec2 uv;
    vec4 color;
};

// One alpha texture holding everything the UI draws with: a white block for plain rectangles,
// DejaVu Sans and DejaVu Sans Mono glyphs (baked with stb_truetype), and simple sprite shapes
// made in code (lamps, arrows, gauges). Everything on screen then takes one draw call.
class UiAtlas {
public:
    using Shape = PictureShape;
    static constexpr int kSize = 2048;

    // Builds the atlas; false when a font cannot be read (texts are then not drawn).
    bool build(std::string& error, const ContentReader& content = ContentReader());
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    void rect(std::vector<UiVertex>& out, vec2 min, vec2 max, vec4 color, Shape shape = Shape::White) const;
    // A plain triangle in one colour.
    void triangle(std::vector<UiVertex>& out, vec2 a, vec2 b, vec2 c, vec4 color) const;
    // A line of text centred in the rectangle (or from its left edge) at `px` pixels high.
    void text(std::vector<UiVertex>& out, const std::string& s, UiRect::Font font, float px, vec2 min, vec2 max,
              vec4 color, bool alignLeft = false) const;
    float textWidth(const std::string& s, UiRect::Font font, float px) const;

private:
    struct Glyph {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas texels
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // offsets at the baked size
        float advance = 0;
    };
    struct Face {
        std::vector<Glyph> glyphs;  // code points 32..255
        float ascent = 0, descent = 0;
        bool ok = false;
    };
    static constexpr float kBake = 48;
    const Glyph* glyph(const Face& f, uint32_t cp) const;
    std::vector<uint8_t> pixels_;
    Face faces_[2];
    vec2 shapeUv_[static_cast<int>(Shape::Count)][2];
};
