#include "game/Art.h"

#include <algorithm>

#include "platform/render/ArtBook.h"
#include "platform/render/Meshes.h"

// The game's meshes, made in code since it ships no model files. The bus, figure and building
// fill the unit box of the object that draws them; the pole and wheel are in metres.
namespace {
const vec4 kPaint{1, 1, 1, 1};
const vec4 kGlass{0.16f, 0.22f, 0.28f, 0};
const vec4 kRubber{0.08f, 0.08f, 0.09f, 0};
const vec4 kHub{0.62f, 0.64f, 0.66f, 0};
const vec4 kMetal{0.30f, 0.32f, 0.35f, 0};
const vec4 kSkin{0.87f, 0.70f, 0.56f, 0};
const vec4 kDark{0.18f, 0.18f, 0.22f, 0};
const vec4 kWhite{0.95f, 0.95f, 0.92f, 0};
const vec4 kLamp{1.0f, 0.95f, 0.7f, 0};

void makeBus(ShapeMesh& m) {
    // In metres for the bus's 2.5 x 3 x 11 shell, centred on it.
    MeshBuilder b{m, {2.5f, 3, 11}};
    const float w = 1.25f, bottom = -1.15f, top = 1.5f, len = 5.5f;
    b.box({-w, bottom, -len}, {w, top - 0.1f, len}, kPaint);
    b.box({-w + 0.05f, top - 0.1f, -len + 0.1f}, {w - 0.05f, top, len - 0.1f}, kPaint);  // roof
    // Side windows, the windscreen and the rear window.
    for (float s : {-1.f, 1.f}) {
        float x0 = s * w, x1 = s * (w + 0.03f);
        b.panel({std::min(x0, x1), 0.2f, -4.9f}, {std::max(x0, x1), 1.1f, 1.9f}, kGlass);
        b.panel({std::min(x0, x1), 0.2f, 4.0f}, {std::max(x0, x1), 1.1f, 5.1f}, kGlass);
    }
    b.panel({-w + 0.15f, -0.1f, len}, {w - 0.15f, 1.2f, len + 0.03f}, kGlass);
    b.panel({-w + 0.3f, 0.3f, -len - 0.03f}, {w - 0.3f, 1.1f, -len}, kGlass);
    // Door openings on the kerb side (+X), behind the sliding door leaves.
    for (float z : {3.0f, -2.0f}) b.panel({w, -1.1f, z - 0.7f}, {w + 0.02f, 1.15f, z + 0.7f}, kDark);
    // Bumpers and lamps.
    b.box({-w, bottom, len}, {w, bottom + 0.35f, len + 0.12f}, kDark);
    b.box({-w, bottom, -len - 0.12f}, {w, bottom + 0.35f, -len}, kDark);
    for (float s : {-1.f, 1.f}) b.box({s * 0.9f - 0.2f, -0.65f, len}, {s * 0.9f + 0.2f, -0.45f, len + 0.05f}, kLamp);
    // Wheels.
    for (float z : {3.6f, -3.4f})
        for (float s : {-1.f, 1.f}) {
            b.cylinder({s * (w - 0.15f), -1.0f, z}, 0, 0.5f, 0.34f, kRubber, kHub, 16);
        }
}

void makeFigure(ShapeMesh& m) {
    // In metres for a 0.5 x 1.8 x 0.5 figure standing on the bottom of its box.
    MeshBuilder b{m, {0.5f, 1.8f, 0.5f}};
    const float foot = -0.9f;
    for (float s : {-1.f, 1.f}) b.box({s * 0.1f - 0.07f, foot, -0.08f}, {s * 0.1f + 0.07f, foot + 0.8f, 0.08f}, kDark);
    b.box({-0.2f, foot + 0.78f, -0.12f}, {0.2f, foot + 1.45f, 0.12f}, kPaint);
    for (float s : {-1.f, 1.f})
        b.box({s * 0.225f - 0.025f, foot + 0.85f, -0.06f}, {s * 0.225f + 0.025f, foot + 1.42f, 0.06f}, kPaint);
    b.sphere({0, foot + 1.62f, 0}, vec3(0.15f, 0.17f, 0.15f), kSkin, 8, 12);
}

void makeBuilding(ShapeMesh& m) {
    MeshBuilder b{m};
    b.box(vec3(-0.5f), vec3(0.5f), kPaint);
    // Rows of windows on all four walls.
    const int cols = 4, rows = 6;
    for (int face = 0; face < 4; ++face)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                float u0 = -0.5f + (c + 0.25f) / cols, u1 = -0.5f + (c + 0.75f) / cols;
                float v0 = -0.5f + (r + 0.3f) / rows, v1 = -0.5f + (r + 0.75f) / rows;
                const float d = 0.5f, e = 0.505f;
                switch (face) {
                    case 0: b.panel({d, v0, u0}, {e, v1, u1}, kGlass); break;
                    case 1: b.panel({-e, v0, u0}, {-d, v1, u1}, kGlass); break;
                    case 2: b.panel({u0, v0, d}, {u1, v1, e}, kGlass); break;
                    default: b.panel({u0, v0, -e}, {u1, v1, -d}, kGlass); break;
                }
            }
}

void makePole(ShapeMesh& m) {
    // In metres: the post, and the lamp housing behind the lamps the pole's children carry.
    MeshBuilder b{m};
    b.cylinder({0, 3.0f, 0}, 1, 0.1f, 6.0f, kPaint, kPaint, 12);
    b.box({-0.32f, 4.0f, 0.35f}, {0.32f, 6.0f, 0.6f}, kPaint);
}

void makeWheel(ShapeMesh& m) {
    MeshBuilder b{m};
    b.cylinder(vec3(0), 0, 0.5f, 1, kRubber, kHub, 18);
}
}  // namespace

void addGameMeshes(ArtBook& art) {
    const std::pair<const char*, void (*)(ShapeMesh&)> kMeshes[] = {
        {"wheel", makeWheel}, {"bus", makeBus}, {"figure", makeFigure}, {"pole", makePole}, {"building", makeBuilding}};
    for (const auto& [name, make] : kMeshes) {
        ShapeMesh m;
        make(m);
        art.addMesh(name, std::move(m));
    }
}
