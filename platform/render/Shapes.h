#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

// Vertex of a built-in shape. `color.a` says how much the material's colour tints it: 1 for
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

// The meshes the game is drawn with, made in code since it ships no model files. The world is
// left-handed, so front faces wind clockwise seen from outside: for every triangle
// cross(b - a, c - a) points out of the surface. Sizes follow the content's conventions: a unit
// box, a cylinder 1 tall along Y and 1 across, a sphere 1 across, a capsule 1 across and 2
// tall, a quad 1 x 1 in the XY plane (drawn from both sides). The bus, figure and building fill
// the unit box of the object that draws them; the pole and wheel are in metres.
class Shapes {
public:
    // False for a name that is not a built-in shape.
    static bool make(const std::string& name, ShapeMesh& out);
    static const std::vector<std::string>& names();
    // A road ribbon along evenly spaced centre points, with a dashed centre line and edge lines.
    static ShapeMesh strip(const std::vector<vec3>& centre, float width);
};
