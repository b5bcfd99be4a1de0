// Draws the game's icon and writes it as a PNG: the garage's yellow bus, painted by the game's
// own art (game/ArtPictures), on a rounded tile of sky over a street. The build runs it once per size,
// so the icon always matches the bus the game draws.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/Art.h"
#include "platform/desktop/UiAtlas.h"
#include "platform/render/ArtBook.h"

namespace {

struct Canvas {
    int n = 0;  // pixels a side of the supersampled picture
    std::vector<vec4> px;  // straight colour, alpha in w

    void blend(int x, int y, vec3 c, float a) {
        vec4& d = px[static_cast<size_t>(y) * n + x];
        float out = a + d.w * (1 - a);
        if (out <= 0) return;
        vec3 rgb = (c * a + vec3(d) * d.w * (1 - a)) / out;
        d = vec4(rgb, out);
    }
};

// The game's pictures paint into UI vertices through the atlas, as on screen.
struct AtlasCanvas final : PictureCanvas {
    const UiAtlas& atlas;
    std::vector<UiVertex>& out;
    AtlasCanvas(const UiAtlas& a, std::vector<UiVertex>& o) : atlas(a), out(o) {}
    void rect(vec2 min, vec2 max, vec4 color, PictureShape shape) override { atlas.rect(out, min, max, color, shape); }
    void triangle(vec2 a, vec2 b, vec2 c, vec4 color) override { atlas.triangle(out, a, b, c, color); }
    void text(const std::string& s, UiRect::Font font, float px, vec2 min, vec2 max, vec4 color) override {
        atlas.text(out, s, font, px, min, max, color);
    }
};

float edge(vec2 a, vec2 b, vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// The atlas's alpha at a texture coordinate, bilinear so that large shapes stay smooth.
float sample(const UiAtlas& atlas, vec2 uv) {
    const auto& a = atlas.pixels();
    const int s = UiAtlas::kSize;
    float x = uv.x * s - 0.5f, y = uv.y * s - 0.5f;
    int x0 = std::clamp(static_cast<int>(std::floor(x)), 0, s - 2), y0 = std::clamp(static_cast<int>(std::floor(y)), 0, s - 2);
    float fx = std::clamp(x - x0, 0.f, 1.f), fy = std::clamp(y - y0, 0.f, 1.f);
    auto at = [&](int xx, int yy) { return a[static_cast<size_t>(yy) * s + xx] / 255.f; };
    float top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
    float bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// The UI's triangles in order, as the renderer draws them, one sample per supersampled pixel.
void rasterize(Canvas& c, const UiAtlas& atlas, const std::vector<UiVertex>& v) {
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        const UiVertex &p0 = v[i], &p1 = v[i + 1], &p2 = v[i + 2];
        float area = edge(p0.pos, p1.pos, p2.pos);
        if (std::abs(area) < 1e-9f) continue;
        int x0 = std::max(0, static_cast<int>(std::floor(std::min({p0.pos.x, p1.pos.x, p2.pos.x}))));
        int x1 = std::min(c.n - 1, static_cast<int>(std::ceil(std::max({p0.pos.x, p1.pos.x, p2.pos.x}))));
        int y0 = std::max(0, static_cast<int>(std::floor(std::min({p0.pos.y, p1.pos.y, p2.pos.y}))));
        int y1 = std::min(c.n - 1, static_cast<int>(std::ceil(std::max({p0.pos.y, p1.pos.y, p2.pos.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                vec2 p(x + 0.5f, y + 0.5f);
                float w0 = edge(p1.pos, p2.pos, p) / area, w1 = edge(p2.pos, p0.pos, p) / area, w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                vec2 uv = p0.uv * w0 + p1.uv * w1 + p2.uv * w2;
                vec4 col = p0.color * w0 + p1.color * w1 + p2.color * w2;
                c.blend(x, y, vec3(col), std::clamp(col.w * sample(atlas, uv), 0.f, 1.f));
            }
    }
}

// Inside a square of side n with rounded corners of radius r: 1 inside, 0 outside.
bool inTile(float x, float y, float n, float r) {
    float cx = std::clamp(x, r, n - r), cy = std::clamp(y, r, n - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

void drawTile(Canvas& c) {
    const float n = static_cast<float>(c.n), r = n * 0.18f;
    const vec3 skyTop{0.16f, 0.42f, 0.78f}, skyLow{0.55f, 0.78f, 0.95f};
    const vec3 kerb{0.75f, 0.76f, 0.78f}, road{0.24f, 0.25f, 0.28f}, dash{0.98f, 0.85f, 0.3f};
    for (int y = 0; y < c.n; ++y)
        for (int x = 0; x < c.n; ++x) {
            float fx = x + 0.5f, fy = y + 0.5f;
            if (!inTile(fx, fy, n, r)) continue;
            float t = fy / n;
            vec3 col = glm::mix(skyTop, skyLow, std::min(t / 0.66f, 1.f));
            if (t > 0.7f) col = kerb;
            if (t > 0.73f) col = road;
            if (t > 0.84f && t < 0.87f && std::fmod(fx / n + 0.05f, 0.25f) < 0.14f) col = dash;
            c.blend(x, y, col, 1);
        }
}

bool writePng(const std::string& file, int size, const std::vector<unsigned char>& rgba) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(size);
    img.height = static_cast<png_uint_32>(size);
    img.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&img, file.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: busgame-icon SIZE FILE.png   (SIZE 8 to 1024)\n");
        return 2;
    }
    const int size = std::atoi(argv[1]);
    if (size < 8 || size > 1024) {
        std::fprintf(stderr, "busgame-icon: size must be 8 to 1024, not '%s'\n", argv[1]);
        return 2;
    }
    UiAtlas atlas;
    std::string error;
    atlas.build(error);  // the shapes are there even when a font is missing; the icon has no text
    // Supersampled, so that the small sizes keep clean edges.
    const int ss = size <= 128 ? 8 : 4;
    Canvas c;
    c.n = size * ss;
    c.px.assign(static_cast<size_t>(c.n) * c.n, vec4(0));
    drawTile(c);
    std::vector<UiVertex> bus;
    const float n = static_cast<float>(c.n);
    ArtBook art;
    addGameArt(art);
    AtlasCanvas canvas(atlas, bus);
    art.paint(art.findPicture("bus_0"), canvas, {n * 0.07f, n * 0.38f}, {n * 0.93f, n * 0.8f}, vec4(1));
    rasterize(c, atlas, bus);
    std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            vec4 sum(0);  // premultiplied
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    vec4 p = c.px[static_cast<size_t>(y * ss + sy) * c.n + x * ss + sx];
                    sum += vec4(vec3(p) * p.w, p.w);
                }
            sum /= float(ss * ss);
            vec3 rgb = sum.w > 0 ? vec3(sum) / sum.w : vec3(0);
            unsigned char* o = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            for (int k = 0; k < 3; ++k) o[k] = static_cast<unsigned char>(std::lround(std::clamp(rgb[k], 0.f, 1.f) * 255));
            o[3] = static_cast<unsigned char>(std::lround(std::clamp(sum.w, 0.f, 1.f) * 255));
        }
    if (!writePng(argv[2], size, rgba)) {
        std::fprintf(stderr, "busgame-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
