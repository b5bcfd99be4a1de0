/*
 * Builds a single-channel texture holding a row of shapes and two baked fonts, then turns
 * rectangles, triangles and text into vertices that sample it. build() must run first: it fills
 * the pixels, the shape coordinates and the font faces that the const drawing methods read. Those
 * methods only append triangles to the caller's list, so shapes and text can share one draw call.
 * A face that failed to load measures as zero width and draws nothing.
 */
#include "platform/desktop/UiAtlas.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/ContentReader.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace {
const char* const kFontNames[2] = {"DejaVuSans.ttf", "DejaVuSansMono.ttf"};
const char* const kSystemFontDir = "/usr/share/fonts/truetype/dejavu/";

// An installed game carries its fonts in its content folder; a build from source uses the system's.
std::string fontFile(int f) {
    // With an error code the check returns false instead of throwing when the file is absent. The
    // system path is not checked here; a missing font shows up when build() reads it.
    std::error_code ec;
    std::filesystem::path own = ContentReader::contentDir() / "fonts" / kFontNames[f];
    if (std::filesystem::is_regular_file(own, ec)) return own.string();
    return std::string(kSystemFontDir) + kFontNames[f];
}
constexpr int kShapeSize = 64;

// Decodes one UTF-8 sequence; anything malformed reads as '?'.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    // The caller must ensure i is inside the string; at least one byte is consumed, so loops over
    // the text end. A bad continuation byte is left in place to start the next character. Example:
    // C3 A9 gives 3, then 3 * 64 + 41 = 233.
    auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return '?';
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

float shapeAlpha(UiAtlas::Shape shape, float x, float y) {
    // x, y in -1..1, y up.
    float r = std::sqrt(x * x + y * y);
    auto arrow = [](float a, float b) {
        // Points toward +a: a head from a = 0.05 to 0.9 and a shaft behind it.
        float head = (a > -0.05f && a < 0.9f && std::abs(b) < (0.9f - a) * 0.95f) ? 1.f : 0.f;
        float shaft = (a > -0.85f && a <= 0.0f && std::abs(b) < 0.28f) ? 1.f : 0.f;
        return std::max(head, shaft);
    };
    switch (shape) {
        case UiAtlas::Shape::White: return 1;
        // A texel is 2/64 = 1/32 wide in these coordinates, so the factor 32 fades the rim over
        // one texel.
        case UiAtlas::Shape::Circle: return std::clamp((0.96f - r) * 32, 0.f, 1.f);
        case UiAtlas::Shape::Ring:
            return std::clamp((0.96f - r) * 32, 0.f, 1.f) * std::clamp((r - 0.78f) * 32, 0.f, 1.f);
        case UiAtlas::Shape::ArrowLeft: return arrow(-x, y);
        case UiAtlas::Shape::ArrowRight: return arrow(x, y);
        case UiAtlas::Shape::ArrowUp: return arrow(y, x);
        case UiAtlas::Shape::ArrowDown: return arrow(-y, x);
        case UiAtlas::Shape::Star: {
            // Five points, one up: folded into the half-sector between a point and a notch,
            // inside is the origin's side of the edge joining them.
            constexpr float kPi = 3.14159265f, kSector = 2 * kPi / 5, kOuter = 0.96f, kInner = 0.4f;
            // Taking atan2(x, y) measures the angle from straight up, and adding a full turn keeps
            // fmod's result from going negative. A point at 60 degrees in a 72 degree sector then
            // mirrors to 12.
            float a = std::fmod(std::atan2(x, y) + 2 * kPi, kSector);
            if (a > kSector / 2) a = kSector - a;
            const float u = r * std::cos(a), v = r * std::sin(a);
            const float bu = kInner * std::cos(kSector / 2) - kOuter, bv = kInner * std::sin(kSector / 2);
            // Signed distance to the edge line, by cross product over edge length; positive on the
            // origin's side.
            const float edge = (bu * v - bv * (u - kOuter)) / std::sqrt(bu * bu + bv * bv);
            return std::clamp(edge * 32, 0.f, 1.f);
        }
        default: return 0;
    }
}
}  // namespace

bool UiAtlas::build(std::string& error, const ContentReader& content) {
    pixels_.assign(static_cast<size_t>(kSize) * kSize, 0);
    // Shapes along the top row, the white block first.
    for (int s = 0; s < static_cast<int>(Shape::Count); ++s) {
        // Each shape takes 66 texels with an empty one on either side, so shape 1 starts at x = 67
        // and neighbours stay two texels apart.
        int ox = s * (kShapeSize + 2) + 1, oy = 1;
        for (int y = 0; y < kShapeSize; ++y)
            for (int x = 0; x < kShapeSize; ++x) {
                // Samples at texel centres, and flips y because row 0 is the top while
                // shapeAlpha() has y up.
                float fx = (x + 0.5f) / kShapeSize * 2 - 1, fy = 1 - (y + 0.5f) / kShapeSize * 2;
                float a = shapeAlpha(static_cast<Shape>(s), fx, fy);
                pixels_[static_cast<size_t>(oy + y) * kSize + ox + x] =
                    static_cast<uint8_t>(std::clamp(a, 0.f, 1.f) * 255);
            }
        float inset = s == 0 ? 4.f : 0.5f;  // the white block is sampled well inside its edge
        shapeUv_[s][0] = vec2(ox + inset, oy + inset) / float(kSize);
        shapeUv_[s][1] = vec2(ox + kShapeSize - inset, oy + kShapeSize - inset) / float(kSize);
    }
    // Fonts below.
    const int top = kShapeSize + 4;
    stbtt_pack_context pc;
    // The packer sees only the rows from 68 down, so it cannot overwrite the shapes, but its y
    // coordinates count from that row. The stride stays the full atlas width.
    if (!stbtt_PackBegin(&pc, pixels_.data() + static_cast<size_t>(top) * kSize, kSize, kSize - top, kSize, 1,
                         nullptr)) {
        error = "cannot start packing the UI fonts";
        return false;
    }
    // Must come before the ranges are packed: glyphs are rasterised at twice the resolution each
    // way, while their offsets and advances stay in kBake pixels.
    stbtt_PackSetOversampling(&pc, 2, 2);
    bool all = true;
    for (int f = 0; f < 2; ++f) {
        std::string data, readError;
        const std::string file = fontFile(f);
        if (!content.read(file, data, readError)) {
            error = "cannot read the UI font: " + readError;
            // One bad font does not stop the other from being baked; the result is still false,
            // and error holds the last failure.
            all = false;
            continue;
        }
        std::vector<stbtt_packedchar> chars(224);
        auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
        stbtt_fontinfo info;
        int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
        // The order matters: a negative offset must not reach stbtt_InitFont. Packing covers code
        // points 32 to 255 and also fails when the glyphs do not fit.
        if (offset < 0 || !stbtt_InitFont(&info, bytes, offset) ||
            !stbtt_PackFontRange(&pc, bytes, 0, kBake, 32, 224, chars.data())) {
            error = "cannot use the UI font " + file;
            all = false;
            continue;
        }
        int asc = 0, desc = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
        float scale = stbtt_ScaleForPixelHeight(&info, kBake);
        Face& face = faces_[f];
        face.ascent = asc * scale;
        face.descent = desc * scale;
        face.glyphs.resize(224);
        for (int i = 0; i < 224; ++i) {
            const stbtt_packedchar& c = chars[static_cast<size_t>(i)];
            // Adding top turns the packer's rows into atlas rows: its row 10 is row 78 of the
            // texture.
            face.glyphs[static_cast<size_t>(i)] = {
                float(c.x0), float(c.y0 + top), float(c.x1), float(c.y1 + top), c.xoff,
                c.yoff,      c.xoff2,           c.yoff2,     c.xadvance};
        }
        face.ok = true;
    }
    stbtt_PackEnd(&pc);
    return all;
}

void UiAtlas::rect(std::vector<UiVertex>& out, vec2 a, vec2 b, vec4 c, Shape shape) const {
    vec2 t0 = shapeUv_[static_cast<int>(shape)][0], t1 = shapeUv_[static_cast<int>(shape)][1];
    UiVertex v0{a, t0, c}, v1{{b.x, a.y}, {t1.x, t0.y}, c}, v2{b, t1, c}, v3{{a.x, b.y}, {t0.x, t1.y}, c};
    // Two triangles share the v0 to v2 diagonal, six vertices without an index buffer.
    out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
}

void UiAtlas::triangle(std::vector<UiVertex>& out, vec2 a, vec2 b, vec2 c, vec4 color) const {
    // Sampled from the middle of the white block, so every point of it is solid.
    const vec2 t = (shapeUv_[0][0] + shapeUv_[0][1]) * 0.5f;
    out.insert(out.end(), {UiVertex{a, t, color}, UiVertex{b, t, color}, UiVertex{c, t, color}});
}

// Callers check Face::ok first, since an unloaded face has no glyphs to index. Code points outside
// the baked range become '?', entry 63 - 32 = 31.
const UiAtlas::Glyph* UiAtlas::glyph(const Face& f, uint32_t cp) const {
    if (cp < 32 || cp >= 256) cp = '?';
    return &f.glyphs[cp - 32];
}

float UiAtlas::textWidth(const std::string& s, UiRect::Font font, float px) const {
    const Face& f = faces_[font == UiRect::Font::Mono ? 1 : 0];
    if (!f.ok) return 0;
    float w = 0;
    for (size_t i = 0; i < s.size();) w += glyph(f, nextCodePoint(s, i))->advance;
    return w * px / kBake;
}

void UiAtlas::text(std::vector<UiVertex>& out, const std::string& s, UiRect::Font font, float px, vec2 min, vec2 max,
                   vec4 color, bool alignLeft) const {
    const Face& f = faces_[font == UiRect::Font::Mono ? 1 : 0];
    if (!f.ok || s.empty()) return;
    float k = px / kBake;
    // Centring uses the same advances as the loop below. Left-aligned text ignores max.x, and
    // neither case clips or wraps.
    float x = alignLeft ? min.x : (min.x + max.x) * 0.5f - textWidth(s, font, px) * 0.5f;
    // Descent is negative and y grows downward. With ascent 30, descent -10, k 0.5 and a middle of
    // 100, the baseline is 105 and the line spans 90 to 110.
    float baseline = (min.y + max.y) * 0.5f + (f.ascent + f.descent) * 0.5f * k;
    for (size_t i = 0; i < s.size();) {
        const Glyph* g = glyph(f, nextCodePoint(s, i));
        // A glyph with an empty box adds no vertices but still moves the pen.
        if (g->u1 > g->u0) {
            vec2 a{x + g->x0 * k, baseline + g->y0 * k}, b{x + g->x1 * k, baseline + g->y1 * k};
            vec2 t0 = vec2(g->u0, g->v0) / float(kSize), t1 = vec2(g->u1, g->v1) / float(kSize);
            UiVertex v0{a, t0, color}, v1{{b.x, a.y}, {t1.x, t0.y}, color}, v2{b, t1, color},
                v3{{a.x, b.y}, {t0.x, t1.y}, color};
            out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
        }
        x += g->advance * k;
    }
}
