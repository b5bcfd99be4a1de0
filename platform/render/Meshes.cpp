/*
 * Builds triangle meshes in code: the named primitives and a ribbon along a line of points. Every
 * shape comes down to vertex, which stores a corner in scaled-down form, and tri, which fixes the
 * winding from an outward direction. Callers may therefore list corners in either sense, as long
 * as the direction they pass is right. Shapes append to the same mesh, so several can be combined,
 * as the capsule does.
 */
#include "platform/render/Meshes.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979f;
const vec4 kPaint{1, 1, 1, 1};
const vec4 kWhite{0.95f, 0.95f, 0.92f, 0};
}  // namespace

// Dividing by scale here means that drawing the mesh at that scale restores the given size: with
// scale.x = 2, x = 1 is stored as 0.5. No component of scale may be zero, nor n a zero vector.
uint32_t MeshBuilder::vertex(vec3 p, vec3 n, vec4 c) {
    vec3 sn = glm::normalize(n * scale);  // normals under a non-uniform scale
    m.vertices.push_back({p / scale, sn, c});
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

// Makes the triangle counter-clockwise seen from the side out points to. Corners (0,0,0), (1,0,0),
// (0,1,0) have their cross product along +z, so an out of -z swaps b and c. The stored positions
// are divided by scale, so out is multiplied by it to match.
void MeshBuilder::tri(uint32_t a, uint32_t b, uint32_t c, vec3 out) {
    vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
    if (glm::dot(glm::cross(pb - pa, pc - pa), out * scale) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Corners must go round the edge, since both triangles share the diagonal from p0 to p2.
void MeshBuilder::quad(vec3 p0, vec3 p1, vec3 p2, vec3 p3, vec3 n, vec4 c) {
    uint32_t a = vertex(p0, n, c), b = vertex(p1, n, c), d = vertex(p2, n, c), e = vertex(p3, n, c);
    tri(a, b, d, n);
    tri(a, d, e, n);
}

// Each face gets four vertices of its own, 24 in all, so that normals stay flat and edges hard.
void MeshBuilder::box(vec3 lo, vec3 hi, vec4 c) {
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

void MeshBuilder::cylinder(vec3 centre, int axis, float radius, float length, vec4 side, vec4 cap, int segments) {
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
    // Segments share no vertices, but the side normals at a common angle agree, so shading runs
    // smoothly round while the caps stay flat. Each segment adds 10 vertices and 4 triangles.
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
        vec3 n0(0), n1(0);
        n0[u] = std::cos(a0), n0[v] = std::sin(a0);
        n1[u] = std::cos(a1), n1[v] = std::sin(a1);
        uint32_t p0 = vertex(at(a0, -length / 2), n0, side), p1 = vertex(at(a1, -length / 2), n1, side);
        uint32_t p2 = vertex(at(a1, length / 2), n1, side), p3 = vertex(at(a0, length / 2), n0, side);
        vec3 out = n0 + n1;
        tri(p0, p1, p2, out);
        tri(p0, p2, p3, out);
        for (int end = 0; end < 2; ++end) {
            float h = end ? length / 2 : -length / 2;
            vec3 n = end ? ax : -ax;
            vec3 c = centre + ax * h;
            // C++ may evaluate these arguments in any order; that alters only the vertex
            // numbering, as each index still names its own corner.
            tri(vertex(c, n, cap), vertex(at(a0, h), n, cap), vertex(at(a1, h), n, cap), n);
        }
    }
}

// Lays a grid of (rings + 1) * (segments + 1) vertices, with the first column repeated at the
// seam: 2 rings and 4 segments give 15 vertices and 8 triangles.
void MeshBuilder::sphere(vec3 centre, vec3 radii, vec4 c, int rings, int segments) {
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        float phi = kPi * r / rings;
        for (int s = 0; s <= segments; ++s) {
            float th = 2 * kPi * s / segments;
            vec3 n(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
            // An ellipsoid's normal is the unit direction divided by the radii; the floor keeps a
            // flattened axis from dividing by zero.
            vertex(centre + n * radii, n / glm::max(radii, vec3(1e-4f)), c);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = base + r * (segments + 1) + s, b = a + 1, d = a + segments + 1, e = d + 1;
            vec3 out = m.vertices[a].normal + m.vertices[e].normal;
            // At the poles a whole row sits on one point, so the triangle with two corners there
            // has no area and is left out.
            if (r > 0) tri(a, b, e, out);
            if (r < rings - 1) tri(a, e, d, out);
        }
}

const std::vector<std::string>& Meshes::primitiveNames() {
    static const std::vector<std::string> n = {"box", "cylinder", "sphere", "capsule", "quad"};
    return n;
}

// Clears out first, so an unknown name leaves an empty mesh. Names in primitiveNames need a branch
// here, as ArtBook's constructor adds each one without looking at the result.
bool Meshes::primitive(const std::string& name, ShapeMesh& out) {
    out = {};
    MeshBuilder b{out};
    if (name == "box") {
        b.box(vec3(-0.5f), vec3(0.5f), kPaint);
    } else if (name == "cylinder") {
        b.cylinder(vec3(0), 1, 0.5f, 1, kPaint, kPaint);
    } else if (name == "sphere") {
        b.sphere(vec3(0), vec3(0.5f), kPaint);
    } else if (name == "capsule") {
        // The sphere centres sit on the cylinder's ends, so the capsule spans y from -1 to 1,
        // twice the height of the other primitives.
        b.cylinder(vec3(0), 1, 0.5f, 1, kPaint, kPaint);
        b.sphere({0, 0.5f, 0}, vec3(0.5f), kPaint);
        b.sphere({0, -0.5f, 0}, vec3(0.5f), kPaint);
    } else if (name == "quad") {
        // The same corners twice with opposite normals; tri winds them opposite ways, so the quad
        // has a face on both sides.
        for (float s : {-1.f, 1.f})
            b.quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, s}, kPaint);
    } else {
        return false;
    }
    return true;
}

ShapeMesh Meshes::strip(const std::vector<vec3>& centre, float width) {
    ShapeMesh m;
    MeshBuilder b{m};
    // One point has no direction, and an empty list would wrap size() - 1 in sideAt.
    if (centre.size() < 2) return m;
    const vec3 up{0, 1, 0};
    // Takes the direction from the neighbours on both sides, or from one at the ends. Height is
    // dropped so the ribbon stays level across; a vertical or zero step falls back to +z, whose
    // side is +x.
    auto sideAt = [&](size_t i) {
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
    // With width 8, h is 4 and the edge lines are centred 3.65 from the middle, each 0.16 wide.
    // The raise keeps them from lying in the same plane as the base band.
    const Band bands[] = {{0, h, kPaint, 0, false},
                          {h - 0.35f, 0.08f, kWhite, 0.01f, false},
                          {-(h - 0.35f), 0.08f, kWhite, 0.01f, false},
                          {0, 0.08f, kWhite, 0.01f, true}};
    float along = 0;
    for (size_t i = 0; i + 1 < centre.size(); ++i) {
        // The next segment computes the same side at the shared point, so bends leave no gap
        // between quads.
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
