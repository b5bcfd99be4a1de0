/*
 * Builds meshes from coloured quads, cylinders and spheres that Builder appends to a ShapeMesh.
 * Shapes::make picks a shape by name and either calls Builder directly or hands the mesh to a
 * helper such as makeBus, which wraps it in a Builder with its own scale. Geometry ends up in
 * vertex, which stores scaled positions, and tri, which reads them back to fix the winding, so
 * vertices must be added before the triangles that use them. Shapes::strip lays road bands between
 * successive centre points the same way.
 */
#include "platform/render/Shapes.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979f;

struct Builder {
    ShapeMesh& m;
    vec3 scale{1};  // metres to the mesh's unit box, for shapes authored in metres

    // Positions are divided by the scale, so normals are multiplied by it to stay perpendicular to
    // slanted surfaces. With the bus's scale, x = 1.25 is stored as 1.25 / 2.5 = 0.5. No part of
    // the scale may be zero.
    uint32_t vertex(vec3 p, vec3 n, vec4 c) {
        vec3 sn = glm::normalize(n * scale);  // normals under a non-uniform scale
        m.vertices.push_back({p / scale, sn, c});
        return static_cast<uint32_t>(m.vertices.size() - 1);
    }
    // A triangle wound so that it faces `out`.
    void tri(uint32_t a, uint32_t b, uint32_t c, vec3 out) {
        vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
        // The stored positions are already scaled, so the outward direction gets the same
        // correction as a normal. A negative result means the triangle faces inwards, and swapping
        // two corners turns it round; callers may pass corners in either order.
        if (glm::dot(glm::cross(pb - pa, pc - pa), out * scale) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // Corners must run round the edge, since both triangles share the diagonal from p0 to p2. The
    // vertices are new on each call, so neighbouring faces keep hard edges.
    void quad(vec3 p0, vec3 p1, vec3 p2, vec3 p3, vec3 n, vec4 c) {
        uint32_t a = vertex(p0, n, c), b = vertex(p1, n, c), d = vertex(p2, n, c), e = vertex(p3, n, c);
        tri(a, b, d, n);
        tri(a, d, e, n);
    }
    // An axis-aligned box from `lo` to `hi`.
    void box(vec3 lo, vec3 hi, vec4 c) {
        // Six faces with four vertices each, 24 in total. `lo` must be below `hi` on each axis:
        // the normals come from `side` alone and would otherwise point into the box.
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                vec3 n(0);
                n[axis] = side ? 1.f : -1.f;
                int u = (axis + 1) % 3, v = (axis + 2) % 3;
                auto corner = [&](int i, int j) {
                    vec3 p;
                    p[axis] = side ? hi[axis] : lo[axis];
                    p[u] = i ? hi[u] : lo[u];
                    p[v] = j ? hi[v] : lo[v];
                    return p;
                };
                quad(corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1), n, c);
            }
    }
    // A panel on the face of a box: a thin box slightly proud of the surface.
    void panel(vec3 lo, vec3 hi, vec4 c) { box(lo, hi, c); }
    // Cylinder about `axis` (0 x, 1 y, 2 z) through `centre`.
    void cylinder(vec3 centre, int axis, float radius, float length, vec4 side, vec4 cap, int segments = 20) {
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        auto at = [&](float ang, float h) {
            vec3 p = centre;
            p[axis] += h;
            p[u] += radius * std::cos(ang);
            p[v] += radius * std::sin(ang);
            return p;
        };
        vec3 ax(0);
        ax[axis] = 1;
        // Each segment adds four side vertices with radial normals, for smooth shading, and three
        // flat-shaded ones per cap. The default 20 segments give 200 vertices.
        for (int i = 0; i < segments; ++i) {
            float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
            vec3 n0(0), n1(0);
            n0[u] = std::cos(a0), n0[v] = std::sin(a0);
            n1[u] = std::cos(a1), n1[v] = std::sin(a1);
            uint32_t p0 = vertex(at(a0, -length / 2), n0, side), p1 = vertex(at(a1, -length / 2), n1, side);
            uint32_t p2 = vertex(at(a1, length / 2), n1, side), p3 = vertex(at(a0, length / 2), n0, side);
            // The sum points through the middle of the segment, which settles the winding. With
            // only two segments the normals would cancel, so use three or more.
            vec3 out = n0 + n1;
            tri(p0, p1, p2, out);
            tri(p0, p2, p3, out);
            for (int end = 0; end < 2; ++end) {
                float h = end ? length / 2 : -length / 2;
                vec3 n = end ? ax : -ax;
                vec3 c = centre + ax * h;
                tri(vertex(c, n, cap), vertex(at(a0, h), n, cap), vertex(at(a1, h), n, cap), n);
            }
        }
    }
    void sphere(vec3 centre, vec3 radii, vec4 c, int rings = 12, int segments = 20) {
        uint32_t base = static_cast<uint32_t>(m.vertices.size());
        // Both loops include their end value, so the seam has two columns of vertices and each
        // pole a full row. The defaults give 13 x 21 = 273 vertices.
        for (int r = 0; r <= rings; ++r) {
            float phi = kPi * r / rings;
            for (int s = 0; s <= segments; ++s) {
                float th = 2 * kPi * s / segments;
                vec3 n(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
                // An ellipsoid's normal is the unit direction divided by the radii; the lower
                // bound keeps a zero radius from dividing by zero.
                vertex(centre + n * radii, n / glm::max(radii, vec3(1e-4f)), c);
            }
        }
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                uint32_t a = base + r * (segments + 1) + s, b = a + 1, d = a + segments + 1, e = d + 1;
                vec3 out = m.vertices[a].normal + m.vertices[e].normal;
                // In the first ring a and b both lie on the pole, and in the last d and e do, so
                // the triangle without area is left out.
                if (r > 0) tri(a, b, e, out);
                if (r < rings - 1) tri(a, e, d, out);
            }
    }
};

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
    Builder b{m, {2.5f, 3, 11}};
    // Half width, half length and roof height all land on 0.5 of the unit box. The body stops at
    // -1.15, while the wheels reach the box's bottom at -1.0 - 0.5 = -1.5.
    const float w = 1.25f, bottom = -1.15f, top = 1.5f, len = 5.5f;
    b.box({-w, bottom, -len}, {w, top - 0.1f, len}, kPaint);
    b.box({-w + 0.05f, top - 0.1f, -len + 0.1f}, {w - 0.05f, top, len - 0.1f}, kPaint);  // roof
    // Side windows, the windscreen and the rear window.
    for (float s : {-1.f, 1.f}) {
        float x0 = s * w, x1 = s * (w + 0.03f);
        // min and max keep `lo` below `hi` on both sides: for s = -1, x runs from -1.28 to -1.25.
        // The glass breaks between z = 1.9 and 4.0 around the front door.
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
    Builder b{m, {0.5f, 1.8f, 0.5f}};
    const float foot = -0.9f;
    for (float s : {-1.f, 1.f}) b.box({s * 0.1f - 0.07f, foot, -0.08f}, {s * 0.1f + 0.07f, foot + 0.8f, 0.08f}, kDark);
    b.box({-0.2f, foot + 0.78f, -0.12f}, {0.2f, foot + 1.45f, 0.12f}, kPaint);
    for (float s : {-1.f, 1.f})
        b.box({s * 0.225f - 0.025f, foot + 0.85f, -0.06f}, {s * 0.225f + 0.025f, foot + 1.42f, 0.06f}, kPaint);
    b.sphere({0, foot + 1.62f, 0}, vec3(0.15f, 0.17f, 0.15f), kSkin, 8, 12);
}

void makeBuilding(ShapeMesh& m) {
    Builder b{m};
    b.box(vec3(-0.5f), vec3(0.5f), kPaint);
    // Rows of windows on all four walls.
    const int cols = 4, rows = 6;
    for (int face = 0; face < 4; ++face)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // A window takes the middle half of its column: c = 0 gives u from -0.4375 to
                // -0.3125. In height, r = 0 gives -0.45 to -0.375.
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
    Builder b{m};
    // Runs from y = 0 to 6, so the pole stands on its origin instead of being centred on it.
    b.cylinder({0, 3.0f, 0}, 1, 0.1f, 6.0f, kPaint, kPaint, 12);
    b.box({-0.32f, 4.0f, 0.35f}, {0.32f, 6.0f, 0.6f}, kPaint);
}
}  // namespace

const std::vector<std::string>& Shapes::names() {
    // Built on the first call and kept afterwards, so the reference stays valid. make doesn't
    // consult this list, so a new shape needs an entry in both.
    static const std::vector<std::string> n = {"box",   "cylinder", "sphere", "capsule", "quad",
                                               "wheel", "bus",      "figure", "pole",    "building"};
    return n;
}

bool Shapes::make(const std::string& name, ShapeMesh& out) {
    // Cleared first, so an unknown name leaves an empty mesh, not the caller's old one.
    out = {};
    Builder b{out};
    if (name == "box") {
        b.box(vec3(-0.5f), vec3(0.5f), kPaint);
    } else if (name == "cylinder") {
        b.cylinder(vec3(0), 1, 0.5f, 1, kPaint, kPaint);
    } else if (name == "sphere") {
        b.sphere(vec3(0), vec3(0.5f), kPaint);
    } else if (name == "capsule") {
        b.cylinder(vec3(0), 1, 0.5f, 1, kPaint, kPaint);
        b.sphere({0, 0.5f, 0}, vec3(0.5f), kPaint);
        b.sphere({0, -0.5f, 0}, vec3(0.5f), kPaint);
    } else if (name == "quad") {
        for (float s : {-1.f, 1.f})
            b.quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, s}, kPaint);
    } else if (name == "wheel") {
        b.cylinder(vec3(0), 0, 0.5f, 1, kRubber, kHub, 18);
    } else if (name == "bus") {
        makeBus(out);
    } else if (name == "figure") {
        makeFigure(out);
    } else if (name == "pole") {
        makePole(out);
    } else if (name == "building") {
        makeBuilding(out);
    } else {
        return false;
    }
    return true;
}

ShapeMesh Shapes::strip(const std::vector<vec3>& centre, float width) {
    ShapeMesh m;
    Builder b{m};
    if (centre.size() < 2) return m;
    const vec3 up{0, 1, 0};
    auto sideAt = [&](size_t i) {
        // Runs from the previous point to the next, or one-sided at the ends. Segments meeting at
        // a point share its side vector, so bands join without gaps in bends. Dropping y keeps the
        // road level across; heading +Z gives a side of +X.
        vec3 d = centre[std::min(i + 1, centre.size() - 1)] - centre[i > 0 ? i - 1 : 0];
        d.y = 0;
        if (glm::length(d) < 1e-5f) d = {0, 0, 1};
        return glm::normalize(glm::cross(up, glm::normalize(d)));
    };
    // Bands across the ribbon: offset from the centre line, half width, colour, raise.
    struct Band {
        float offset, half;
        vec4 color;
        float raise;
        bool dashed;
    };
    const float h = width / 2;
    // For a width of 7, h is 3.5 and the edge lines are centred 3.15 either side. The raise keeps
    // the markings out of the road's own plane.
    const Band bands[] = {{0, h, kPaint, 0, false},
                          {h - 0.35f, 0.08f, kWhite, 0.01f, false},
                          {-(h - 0.35f), 0.08f, kWhite, 0.01f, false},
                          {0, 0.08f, kWhite, 0.01f, true}};
    // Distance at the start of the current segment. The dash test sees only this, so a segment is
    // painted or skipped whole: with points 1 m apart, those starting at 0, 1 and 2 are painted,
    // and 3, 4 and 5 are not.
    float along = 0;
    for (size_t i = 0; i + 1 < centre.size(); ++i) {
        vec3 s0 = sideAt(i), s1 = sideAt(i + 1);
        float seg = glm::length(centre[i + 1] - centre[i]);
        for (const Band& band : bands) {
            // Dashes: 3 m paint, 3 m gap, measured along the road.
            if (band.dashed && std::fmod(along, 6.f) >= 3.f) continue;
            vec3 lift = up * band.raise;
            vec3 a = centre[i] + s0 * (band.offset - band.half) + lift,
                 d = centre[i] + s0 * (band.offset + band.half) + lift;
            vec3 bb = centre[i + 1] + s1 * (band.offset - band.half) + lift,
                 c = centre[i + 1] + s1 * (band.offset + band.half) + lift;
            b.quad(a, bb, c, d, up, band.color);
        }
        along += seg;
    }
    return m;
}
