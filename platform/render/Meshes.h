#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

// Vertex of a mesh made in code. `color.a` says how much the material's colour tints it: 1 for
// paint, 0 for parts that keep their own colour (windows, tyres, lane markings).
struct ShapeVertex {
    vec3 position{0};
    vec3 normal{0, 1, 0};
    vec4 color{1};
};

struct ShapeMesh {
    std::vector<ShapeVertex> vertices;
    std::vector<uint32_t> indices;
};

// Puts meshes together from boxes, cylinders, spheres and quads. The world is left-handed, so
// front faces wind clockwise seen from outside: for every triangle cross(b - a, c - a) points out
// of the surface. `scale` maps metres to the mesh's unit box, for meshes authored in metres.
struct MeshBuilder {
    ShapeMesh& m;
    vec3 scale{1};

    uint32_t vertex(vec3 p, vec3 n, vec4 c);
    // A triangle wound so that it faces `out`.
    void tri(uint32_t a, uint32_t b, uint32_t c, vec3 out);
    void quad(vec3 p0, vec3 p1, vec3 p2, vec3 p3, vec3 n, vec4 c);
    // An axis-aligned box from `lo` to `hi`.
    void box(vec3 lo, vec3 hi, vec4 c);
    // A panel on the face of a box: a thin box slightly proud of the surface.
    void panel(vec3 lo, vec3 hi, vec4 c) { box(lo, hi, c); }
    // Cylinder about `axis` (0 x, 1 y, 2 z) through `centre`.
    void cylinder(vec3 centre, int axis, float radius, float length, vec4 side, vec4 cap, int segments = 20);
    void sphere(vec3 centre, vec3 radii, vec4 c, int rings = 12, int segments = 20);
};

// The renderer's own shapes; a game's meshes (platform/render/ArtBook) are built from the same
// pieces. Sizes: a unit box, a cylinder 1 tall along Y and 1 across, a sphere 1 across, a
// capsule 1 across and 2 tall, a quad 1 x 1 in the XY plane (drawn from both sides).
class Meshes {
public:
    // False for a name that is not one of the renderer's shapes.
    static bool primitive(const std::string& name, ShapeMesh& out);
    static const std::vector<std::string>& primitiveNames();
    // A road ribbon along evenly spaced centre points, with a dashed centre line and edge lines.
    static ShapeMesh strip(const std::vector<vec3>& centre, float width);
};
