#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "game/Art.h"
#include "game/BusPaint.h"
#include "platform/render/ArtBook.h"

// The game ships no pictures: each sprite name its screens use is painted here from the
// renderer's pieces (rectangles, discs, rings, arrows, glyphs), so a whole screen still takes
// one draw call. Names it does not know are plain rectangles in the widget's colour.
namespace {
using Shape = PictureShape;

bool starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// The number at the end of a name such as "bus_3" or "marker_played_12"; -1 when there is none.
int trailingNumber(const std::string& s, size_t from) {
    if (from >= s.size()) return -1;
    int n = 0;
    for (size_t i = from; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9' || n > 100000) return -1;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

// Simple looks: one piece in one colour.
struct Look {
    Shape shape;
    vec4 color;
};

const std::array<std::pair<const char*, Look>, 14> kLooks = {{
    {"lamp_red_plain", {Shape::Circle, {0.95f, 0.2f, 0.15f, 1}}},
    {"lamp_amber_plain", {Shape::Circle, {1, 0.7f, 0.1f, 1}}},
    {"lamp_green_plain", {Shape::Circle, {0.2f, 0.9f, 0.3f, 1}}},
    {"star_on", {Shape::Star, {1, 0.8f, 0.15f, 1}}},
    {"star_off", {Shape::Star, {0.35f, 0.37f, 0.42f, 0.9f}}},
    {"turn_left", {Shape::ArrowLeft, {1, 0.8f, 0.1f, 1}}},
    {"turn_right", {Shape::ArrowRight, {1, 0.8f, 0.1f, 1}}},
    {"gear_forward", {Shape::ArrowUp, {0.3f, 0.85f, 0.35f, 1}}},
    {"gear_reverse", {Shape::ArrowDown, {0.95f, 0.45f, 0.2f, 1}}},
    {"dashboard", {Shape::White, {0.12f, 0.12f, 0.14f, 0.92f}}},
    {"dim", {Shape::White, {0, 0, 0, 0.72f}}},
    {"marker_highlight", {Shape::Ring, {1, 0.93f, 0.35f, 1}}},
    {"map_path", {Shape::Circle, {1, 0.84f, 0.2f, 1}}},
    {"loading_spinner", {Shape::Ring, {0.95f, 0.75f, 0.15f, 1}}},
}};
// Every speedometer face ("speedometer_0" ...) is the same ring.
const Look kSpeedometer{Shape::Ring, {1, 1, 1, 0.9f}};

// Colour text "#RRGGBB" as a colour; grey for anything else.
vec4 hexColor(const char* t) {
    unsigned v = 0;
    int n = 0;
    for (const char* p = *t == '#' ? t + 1 : t; *p && n < 6; ++p, ++n) {
        const char c = *p;
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
        if (d < 0) return {0.5f, 0.5f, 0.5f, 1};
        v = v * 16 + static_cast<unsigned>(d);
    }
    if (n != 6) return {0.5f, 0.5f, 0.5f, 1};
    return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, 1};
}

// The garage's buses in the paint they drive in; the upgraded ones add a stripe.
vec4 busPaint(int i, bool upgraded = false) { return hexColor(BusPaint::of(i, upgraded)); }

vec2 lerp2(vec2 a, vec2 b, float tx, float ty) { return {a.x + (b.x - a.x) * tx, a.y + (b.y - a.y) * ty}; }

void lamp(PictureCanvas& cv, int lit, vec2 min, vec2 max, vec4 tint) {
    // A traffic light told by shape and place as well as colour: a housing of three slots, red a
    // bar at the top, amber a triangle in the middle, green a disc at the bottom. Upright, at a
    // traffic light's proportions inside the rectangle.
    const vec2 size = max - min;
    const float h = std::min(size.y, size.x * 2.4f), w = h / 2.4f;
    const vec2 o = (min + max) * 0.5f - vec2(w, h) * 0.5f;
    auto at = [&](float x, float y) { return o + vec2(x * w, y * h); };
    auto piece = [&](vec2 a, vec2 b, vec4 c, Shape shape = Shape::White) { cv.rect(a, b, c * tint, shape); };
    piece(at(0, 0), at(1, 1), {0.05f, 0.05f, 0.06f, 1});  // housing edge
    piece(at(0.06f, 0.025f), at(0.94f, 0.975f), {0.16f, 0.17f, 0.19f, 1});
    const vec4 colours[3] = {{0.95f, 0.2f, 0.15f, 1}, {1, 0.7f, 0.1f, 1}, {0.2f, 0.9f, 0.3f, 1}};
    for (int i = 0; i < 3; ++i) {
        // The lit lamp fills its slot with its colour and shows its sign in white; the unlit ones
        // stay dark with their sign faint, so the lit one is also told by where it is.
        const bool on = i == lit;
        const float cy = (i + 0.5f) / 3;
        piece(at(0.12f, cy - 0.145f), at(0.88f, cy + 0.145f), on ? colours[i] : vec4(0.09f, 0.09f, 0.1f, 1));
        const vec4 sign = on ? vec4(1, 1, 0.96f, 1) : vec4(vec3(colours[i]) * 0.3f + vec3(0.06f), 1);
        if (i == 0) {
            piece(at(0.22f, cy - 0.045f), at(0.78f, cy + 0.045f), sign);  // a bar: stop
        } else if (i == 1) {
            cv.triangle(at(0.5f, cy - 0.11f), at(0.8f, cy + 0.09f), at(0.2f, cy + 0.09f), sign * tint);
        } else {
            piece(at(0.26f, cy - 0.1f), at(0.74f, cy + 0.1f), sign, Shape::Circle);
        }
    }
}

void bus(PictureCanvas& cv, vec2 min, vec2 max, vec4 paint, bool upgraded, vec4 tint) {
    // Side view, facing right, kept at the bus's own proportions inside the rectangle.
    vec2 size = max - min;
    float w = std::min(size.x, size.y * 2.6f), h = w / 2.6f;
    vec2 o = (min + max) * 0.5f - vec2(w, h) * 0.5f;
    auto at = [&](float x, float y) { return o + vec2(x * w, y * h); };
    auto piece = [&](vec2 a, vec2 b, vec4 c, Shape shape = Shape::White) { cv.rect(a, b, c * tint, shape); };
    const vec4 dark = {paint.r * 0.6f, paint.g * 0.6f, paint.b * 0.6f, 1};
    const vec4 glass = {0.55f, 0.75f, 0.9f, 1}, tyre = {0.1f, 0.1f, 0.11f, 1}, hub = {0.7f, 0.72f, 0.75f, 1};
    piece(at(0.02f, 0.08f), at(0.98f, 0.8f), dark);  // outline and roof edge
    piece(at(0.03f, 0.1f), at(0.97f, 0.78f), paint);
    piece(at(0.03f, 0.1f), at(0.97f, 0.16f), dark);  // roof
    for (int i = 0; i < 6; ++i) {
        float x = 0.07f + i * 0.12f;
        piece(at(x, 0.24f), at(x + 0.1f, 0.5f), glass);
    }
    piece(at(0.8f, 0.24f), at(0.9f, 0.7f), {0.3f, 0.38f, 0.45f, 1});  // door
    piece(at(0.84f, 0.24f), at(0.845f, 0.7f), dark);
    piece(at(0.92f, 0.24f), at(0.97f, 0.52f), glass);                   // windscreen
    piece(at(0.94f, 0.62f), at(0.97f, 0.7f), {1, 0.95f, 0.7f, 1});      // headlight
    piece(at(0.03f, 0.62f), at(0.05f, 0.72f), {0.9f, 0.15f, 0.1f, 1});  // tail light
    if (upgraded) {
        const vec4 stripe = paint.r + paint.g + paint.b > 2.4f ? vec4(0.85f, 0.2f, 0.17f, 1) : vec4(1, 1, 1, 1);
        piece(at(0.03f, 0.54f), at(0.8f, 0.6f), stripe);
        piece(at(0.03f, 0.62f), at(0.8f, 0.65f), {0.95f, 0.75f, 0.15f, 1});
        piece(at(0.3f, 0.02f), at(0.7f, 0.08f), dark);  // roof unit
    }
    for (float x : {0.22f, 0.76f}) {
        piece(at(x - 0.075f, 0.62f), at(x + 0.075f, 1.0f), tyre, Shape::Circle);
        piece(at(x - 0.035f, 0.72f), at(x + 0.035f, 0.9f), hub, Shape::Circle);
    }
}

void padlock(PictureCanvas& cv, vec2 min, vec2 max, vec4 tint) {
    vec2 size = max - min;
    float k = std::min(size.x, size.y);
    vec2 o = (min + max) * 0.5f - vec2(k) * 0.5f;
    auto at = [&](float x, float y) { return o + vec2(x, y) * k; };
    auto piece = [&](vec2 a, vec2 b, vec4 c, Shape shape = Shape::White) { cv.rect(a, b, c * tint, shape); };
    piece(at(0.22f, 0.04f), at(0.78f, 0.6f), {0.78f, 0.8f, 0.84f, 1}, Shape::Ring);  // shackle
    piece(at(0.12f, 0.42f), at(0.88f, 0.96f), {0.45f, 0.3f, 0.05f, 1});
    piece(at(0.14f, 0.44f), at(0.86f, 0.92f), {0.95f, 0.72f, 0.15f, 1});
    piece(at(0.42f, 0.56f), at(0.58f, 0.72f), {0.15f, 0.12f, 0.08f, 1}, Shape::Circle);  // keyhole
    piece(at(0.47f, 0.66f), at(0.53f, 0.82f), {0.15f, 0.12f, 0.08f, 1});
}

void marker(PictureCanvas& cv, const std::string& s, vec2 min, vec2 max, vec4 tint) {
    // A round badge per state, each with its level's number: played green,
    // playable yellow, a video reward purple with a play mark, locked grey with a padlock.
    auto piece = [&](vec2 a, vec2 b, vec4 c, Shape shape = Shape::White) { cv.rect(a, b, c * tint, shape); };
    vec2 size = max - min;
    float k = std::min(size.x, size.y);
    vec2 c = (min + max) * 0.5f, a = c - k * 0.5f, b = c + k * 0.5f;
    vec4 face{0.45f, 0.47f, 0.5f, 1}, ink{1, 1, 1, 1};
    int number = -1;
    if (starts(s, "marker_played_")) {
        face = {0.2f, 0.68f, 0.3f, 1};
        number = trailingNumber(s, 14);
    } else if (starts(s, "marker_active_")) {
        face = {0.98f, 0.74f, 0.12f, 1};
        ink = {0.12f, 0.16f, 0.22f, 1};
        number = trailingNumber(s, 14);
    } else if (starts(s, "marker_rewarded")) {
        face = {0.58f, 0.32f, 0.85f, 1};
        number = trailingNumber(s, 16);
    } else if (starts(s, "marker_locked_")) {
        number = trailingNumber(s, 14);
    }
    const bool locked = starts(s, "marker_locked"), rewarded = starts(s, "marker_rewarded");
    piece(a + k * 0.02f, b + k * 0.06f, {0, 0, 0, 0.35f}, Shape::Circle);  // shadow
    piece(a, b, face, Shape::Circle);
    piece(a, b, {1, 1, 1, 1}, Shape::Ring);
    if (number >= 0 && (locked || rewarded)) {
        // The number above, the state's mark below it.
        cv.text(std::to_string(number + 1), UiRect::Font::Sans, k * 0.36f, {a.x, a.y + k * 0.08f},
                {b.x, c.y + k * 0.08f}, ink * tint);
        if (locked)
            padlock(cv, {c.x - k * 0.15f, c.y + k * 0.06f}, {c.x + k * 0.15f, c.y + k * 0.36f}, tint);
        else
            piece({c.x - k * 0.12f, c.y + k * 0.08f}, {c.x + k * 0.14f, c.y + k * 0.34f}, {1, 1, 1, 1},
                  Shape::ArrowRight);
    } else if (number >= 0) {
        cv.text(std::to_string(number + 1), UiRect::Font::Sans, k * 0.46f, a, b, ink * tint);
    } else if (rewarded) {
        piece(c - k * 0.22f, c + k * 0.22f, {1, 1, 1, 1}, Shape::ArrowRight);
    } else {
        padlock(cv, c - k * 0.27f, c + k * 0.27f, tint);
    }
}

void city(PictureCanvas& cv, vec2 min, vec2 max, vec4 tint) {
    // The level map: parks and blocks between streets. The grid pitch follows the rectangle's
    // height (the map is 20 units tall), so the levels sit on its crossings.
    auto piece = [&](vec2 a, vec2 b, vec4 c) { cv.rect(a, b, c * tint); };
    const vec2 size = max - min, c = (min + max) * 0.5f;
    const float unit = size.y / 20, pitchX = 1.6f * unit, pitchY = 1.5f * unit, street = 0.36f * unit;
    const float x0 = c.x + 0.4f * unit - std::floor((c.x + 0.4f * unit - min.x) / pitchX) * pitchX;
    const float y0 = c.y - std::floor((c.y - min.y) / pitchY) * pitchY;
    piece(min, max, {0.42f, 0.62f, 0.36f, 1});
    // A map too small to show streets, or stretched out of all proportion by its scene, is
    // grass only; this also keeps the loops below short. They count whole steps, so a map far
    // off the screen, where a float step would be lost in rounding, still ends.
    if (!(pitchX >= 4) || !(pitchY >= 4) || !((size.x / pitchX + 2) * (size.y / pitchY + 2) < 4000)) return;
    const int cols = static_cast<int>(size.x / pitchX) + 2, rows = static_cast<int>(size.y / pitchY) + 2;
    static const vec4 kRoof[] = {
        {0.78f, 0.72f, 0.62f, 1}, {0.7f, 0.68f, 0.66f, 1}, {0.82f, 0.6f, 0.5f, 1}, {0.66f, 0.7f, 0.76f, 1}};
    for (int col = 0; col <= cols; ++col) {
        const float x = x0 + static_cast<float>(col - 1) * pitchX;
        for (int row = 0; row <= rows; ++row) {
            const float y = y0 + static_cast<float>(row - 1) * pitchY;
            vec2 a = {std::max(x + street * 0.5f, min.x), std::max(y + street * 0.5f, min.y)};
            vec2 b = {std::min(x + pitchX - street * 0.5f, max.x), std::min(y + pitchY - street * 0.5f, max.y)};
            if (a.x >= b.x || a.y >= b.y) continue;
            // Roughly one block in five a park, the rest rooftops in a few shades.
            int kind = (col * 7 + row * 13) % 5;
            if (kind == 0) continue;
            vec2 pad = vec2(unit * 0.12f);
            piece(a, b, {0.86f, 0.85f, 0.8f, 1});  // pavement
            if (a.x + pad.x < b.x - pad.x && a.y + pad.y < b.y - pad.y)
                piece(a + pad, b - pad, kRoof[static_cast<size_t>(kind - 1)]);
        }
    }
    const vec4 asphalt{0.33f, 0.34f, 0.37f, 1}, line{0.95f, 0.9f, 0.6f, 1};
    for (int col = 0; col <= cols; ++col) {
        const float x = x0 + static_cast<float>(col - 1) * pitchX;
        if (x + street * 0.5f > min.x && x - street * 0.5f < max.x)
            piece({std::max(x - street * 0.5f, min.x), min.y}, {std::min(x + street * 0.5f, max.x), max.y}, asphalt);
    }
    const float dash = unit * 0.5f;
    const int dashes = static_cast<int>(size.x / dash) + 1;
    for (int row = 0; row <= rows; ++row) {
        const float y = y0 + static_cast<float>(row - 1) * pitchY;
        if (!(y + street * 0.5f > min.y && y - street * 0.5f < max.y)) continue;
        piece({min.x, std::max(y - street * 0.5f, min.y)}, {max.x, std::min(y + street * 0.5f, max.y)}, asphalt);
        for (int i = 0; i < dashes; ++i) {
            const float x = min.x + static_cast<float>(i) * dash;
            piece({x, y - unit * 0.015f}, {std::min(x + dash * 0.5f, max.x), y + unit * 0.015f}, line);
        }
    }
}

void skyline(PictureCanvas& cv, vec2 min, vec2 max, vec4 tint) {
    // A sky over a row of buildings and the street in front of them.
    auto piece = [&](vec2 a, vec2 b, vec4 c) { cv.rect(a, b, c * tint); };
    const vec2 size = max - min;
    const int bands = 8;
    for (int i = 0; i < bands; ++i) {
        float t = static_cast<float>(i) / bands;
        vec4 sky = glm::mix(vec4(0.45f, 0.68f, 0.92f, 1), vec4(0.85f, 0.92f, 0.98f, 1), t);
        piece(lerp2(min, max, 0, t * 0.72f), lerp2(min, max, 1, (t + 1.f / bands) * 0.72f + 0.001f), sky);
    }
    static const float kHeights[] = {0.3f, 0.45f, 0.22f, 0.52f, 0.36f, 0.28f, 0.48f, 0.25f, 0.4f, 0.33f};
    const int n = 10;
    for (int i = 0; i < n; ++i) {
        float x = static_cast<float>(i) / n, top = 0.72f - kHeights[i];
        vec4 wall = (i % 2) ? vec4(0.62f, 0.66f, 0.74f, 1) : vec4(0.55f, 0.6f, 0.68f, 1);
        piece(lerp2(min, max, x + 0.005f, top), lerp2(min, max, x + 0.095f, 0.72f), wall);
        for (float y = top + 0.04f; y < 0.68f; y += 0.07f)
            for (float wx = x + 0.02f; wx < x + 0.08f; wx += 0.025f)
                piece(lerp2(min, max, wx, y), lerp2(min, max, wx + 0.012f, y + 0.03f), {0.9f, 0.93f, 0.75f, 1});
    }
    piece(lerp2(min, max, 0, 0.72f), lerp2(min, max, 1, 0.76f), {0.8f, 0.8f, 0.78f, 1});  // pavement
    piece(lerp2(min, max, 0, 0.76f), max, {0.32f, 0.33f, 0.36f, 1});
    for (float x = 0; x < 1; x += 0.08f)
        piece(lerp2(min, max, x, 0.87f), lerp2(min, max, x + 0.04f, 0.885f), {0.95f, 0.95f, 0.9f, 1});
    (void)size;
}

// A painter of one picture: `piece` puts a tinted piece of the rectangle on the canvas.
struct Painter {
    PictureCanvas& cv;
    const PictureRequest& r;
    vec2 min = r.min, max = r.max, size = r.max - r.min;
    void piece(vec2 a, vec2 b, vec4 c, Shape shape = Shape::White) const { cv.rect(a, b, c * r.tint, shape); }
};

void look(PictureCanvas& cv, const PictureRequest& r, const Look& l) {
    Painter p{cv, r};
    p.piece(p.min, {p.min.x + p.size.x * r.fill, p.max.y}, l.color, l.shape);
}
}  // namespace

void addGamePictures(ArtBook& art) {
    for (const auto& [name, l] : kLooks)
        art.addPicture(name, [l = l](PictureCanvas& cv, const PictureRequest& r) { look(cv, r, l); });
    art.addPictureFamily("speedometer", [](PictureCanvas& cv, const PictureRequest& r) { look(cv, r, kSpeedometer); });
    const char* const kLamps[] = {"lamp_red", "lamp_amber", "lamp_green"};
    for (int lit = 0; lit < 3; ++lit)
        art.addPicture(kLamps[lit], [lit](PictureCanvas& cv, const PictureRequest& r) { lamp(cv, lit, r.min, r.max, r.tint); });
    art.addPictureFamily("stars_", [](PictureCanvas& cv, const PictureRequest& r) {
        // A level's best: three small stars on a dark pill, as many lit as were won, and with
        // "stars_N_S" its best time of S whole seconds as m:ss beside them.
        Painter p{cv, r};
        const std::string& s = r.name;
        const vec2 min = p.min, max = p.max;
        const size_t cut = s.find('_', 6);
        const int n = std::clamp(trailingNumber(s.substr(0, cut), 6), 0, 3);
        const int secs = cut == std::string::npos ? -1 : trailingNumber(s, cut + 1);
        p.piece(min, max, {0.06f, 0.08f, 0.12f, 0.8f});
        const vec2 starsMax = secs >= 0 ? lerp2(min, max, 0.55f, 1) : max;
        const vec2 part = starsMax - min;
        const float k = std::min(part.x / 3, part.y);
        const vec2 c = (min + starsMax) * 0.5f;
        for (int i = 0; i < 3; ++i) {
            const vec2 at{c.x + (static_cast<float>(i) - 1) * k, c.y};
            p.piece(at - k * 0.45f, at + k * 0.45f, i < n ? vec4{1, 0.8f, 0.15f, 1} : vec4{0.4f, 0.42f, 0.47f, 1},
                    Shape::Star);
        }
        if (secs >= 0) {
            const int m = std::min(secs / 60, 99), ss = secs % 60;
            const std::string t = std::to_string(m) + (ss < 10 ? ":0" : ":") + std::to_string(ss);
            cv.text(t, UiRect::Font::Sans, p.size.y * 0.7f, lerp2(min, max, 0.55f, 0), max, {1, 1, 1, 1});
        }
    });
    art.addPicture("bar_fill", [](PictureCanvas& cv, const PictureRequest& r) {
        // The bar's track shows how much is left to fill.
        Painter p{cv, r};
        p.piece(p.min, p.max, {0.08f, 0.1f, 0.14f, 0.85f});
        const float inset = std::max(1.f, p.size.y * 0.12f);
        vec2 a = p.min + inset, b = p.max - inset;
        p.piece(a, {a.x + (b.x - a.x) * r.fill, b.y}, {0.3f, 0.85f, 0.4f, 1});
    });
    art.addPicture("button", [](PictureCanvas& cv, const PictureRequest& r) {
        Painter p{cv, r};
        const float edge = std::max(2.f, p.size.y * 0.07f);
        p.piece(p.min, p.max, {0.55f, 0.42f, 0.08f, 1});
        p.piece(p.min, {p.max.x, p.max.y - edge}, {0.95f, 0.75f, 0.15f, 1});
    });
    art.addPicture("panel", [](PictureCanvas& cv, const PictureRequest& r) {
        Painter p{cv, r};
        const float edge = std::max(2.f, std::min(p.size.x, p.size.y) * 0.012f);
        p.piece(p.min, p.max, {0.9f, 0.92f, 0.96f, 1});
        p.piece(p.min + edge, p.max - edge, {0.15f, 0.3f, 0.55f, 1});
    });
    art.addPictureFamily("bus_", [](PictureCanvas& cv, const PictureRequest& r) {
        // "bus_3", or "bus_3_upgraded" with the upgrade's stripe.
        const std::string& s = r.name;
        const int n = trailingNumber(s, 4);
        const bool upgraded = s.size() > 13 && s.compare(s.size() - 9, 9, "_upgraded") == 0;
        const int index = upgraded ? trailingNumber(s.substr(0, s.size() - 9), 4) : n;
        bus(cv, r.min, r.max, busPaint(std::max(index, 0), upgraded), upgraded, r.tint);
    });
    art.addPicture("lock", [](PictureCanvas& cv, const PictureRequest& r) { padlock(cv, r.min, r.max, r.tint); });
    art.addPictureFamily("marker_",
                         [](PictureCanvas& cv, const PictureRequest& r) { marker(cv, r.name, r.min, r.max, r.tint); });
    art.addPicture("map_background",
                   [](PictureCanvas& cv, const PictureRequest& r) { city(cv, r.min, r.max, r.tint); });
    art.addPictureFamily("objective_", [](PictureCanvas& cv, const PictureRequest& r) {
        // A route card: the street. The level map puts the player's own bus on it.
        Painter p{cv, r};
        const vec2 min = p.min, max = p.max;
        p.piece(min, max, {0.12f, 0.2f, 0.32f, 0.92f});
        p.piece(lerp2(min, max, 0, 0.62f), lerp2(min, max, 1, 0.86f), {0.35f, 0.36f, 0.4f, 1});
        for (float t = 0.05f; t < 0.95f; t += 0.16f)
            p.piece(lerp2(min, max, t, 0.73f), lerp2(min, max, t + 0.08f, 0.75f), {0.95f, 0.9f, 0.6f, 1});
    });
    art.addPicture("garage_background", [](PictureCanvas& cv, const PictureRequest& r) {
        // A workshop: a slatted door on the back wall and a concrete floor.
        Painter p{cv, r};
        const vec2 min = p.min, max = p.max;
        p.piece(min, max, {0.2f, 0.23f, 0.28f, 1});
        p.piece(lerp2(min, max, 0.12f, 0.08f), lerp2(min, max, 0.88f, 0.7f), {0.32f, 0.36f, 0.42f, 1});
        for (float t = 0.12f; t < 0.7f; t += 0.055f)
            p.piece(lerp2(min, max, 0.12f, t), lerp2(min, max, 0.88f, t + 0.006f), {0.24f, 0.27f, 0.32f, 1});
        p.piece(lerp2(min, max, 0, 0.7f), max, {0.36f, 0.37f, 0.39f, 1});
        p.piece(lerp2(min, max, 0, 0.7f), lerp2(min, max, 1, 0.712f), {0.95f, 0.75f, 0.15f, 1});
    });
    art.addPictureFamily("icon_", [](PictureCanvas& cv, const PictureRequest& r) {
        // Another game's icon: a card in a colour of its own with a store's play mark and "GAME"
        // under it, so it reads as a link to another game and not as one of the garage's buses.
        Painter p{cv, r};
        const vec2 min = p.min, max = p.max;
        size_t hash = std::hash<std::string>{}(r.name);
        static const vec4 kCards[] = {{0.45f, 0.2f, 0.6f, 1}, {0.1f, 0.45f, 0.5f, 1}, {0.6f, 0.25f, 0.2f, 1}};
        const vec4 card = kCards[hash % 3];
        const float edge = std::max(2.f, std::min(p.size.x, p.size.y) * 0.05f);
        p.piece(min, max, {1, 1, 1, 1});
        p.piece(min + edge, max - edge, card);
        p.piece(lerp2(min, max, 0.25f, 0.12f), lerp2(min, max, 0.75f, 0.62f), {1, 1, 1, 1}, Shape::Ring);
        p.piece(lerp2(min, max, 0.4f, 0.24f), lerp2(min, max, 0.64f, 0.5f), {1, 1, 1, 1}, Shape::ArrowRight);
        cv.text("GAME", UiRect::Font::Sans, p.size.y * 0.2f, lerp2(min, max, 0, 0.66f), lerp2(min, max, 1, 0.92f),
                vec4(1, 1, 1, 1) * r.tint);
    });
    for (const char* name : {"sound_on", "sound_off"})
        art.addPicture(name, [](PictureCanvas& cv, const PictureRequest& r) {
            // A loudspeaker, with its sound or crossed out.
            Painter p{cv, r};
            const vec2 min = p.min, max = p.max;
            const vec4 ink{0.12f, 0.16f, 0.22f, 1};
            p.piece(min, max, {1, 1, 1, 1});  // the button's own colour
            p.piece(lerp2(min, max, 0.2f, 0.4f), lerp2(min, max, 0.36f, 0.6f), ink);
            p.piece(lerp2(min, max, 0.14f, 0.2f), lerp2(min, max, 0.62f, 0.8f), ink, Shape::ArrowLeft);
            cv.text(r.name == "sound_on" ? ")))" : "x", UiRect::Font::Sans, p.size.y * 0.4f, lerp2(min, max, 0.55f, 0),
                    lerp2(min, max, 0.95f, 1), ink * r.tint);
        });
    for (const char* name : {"menu_background", "splash"})
        art.addPicture(name, [](PictureCanvas& cv, const PictureRequest& r) { skyline(cv, r.min, r.max, r.tint); });
}

void addGameArt(ArtBook& art) {
    addGameMeshes(art);
    addGamePictures(art);
}
