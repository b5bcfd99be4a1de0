/*
 * Turns walkable triangles, or the tops of boxes, into a navigation mesh and starts the inherited
 * crowd on it. Boxes are first reduced to triangles, so both ways in end in build(). The crowd
 * points into mesh_, so it must let go of a mesh before that mesh is freed.
 */
#include "platform/nav/NavWorld.h"

#include <cmath>

NavWorld::NavWorld() = default;
NavWorld::~NavWorld() {
    reset();  // the crowd before the mesh it points into
}
NavWorld::NavWorld(NavWorld&&) noexcept = default;
NavWorld& NavWorld::operator=(NavWorld&& o) noexcept {
    reset();
    // Moves only the crowd part of `o`; its mesh_ is still there for the next line to take.
    NavCrowd::operator=(std::move(o));
    mesh_ = std::move(o.mesh_);
    builds_ = o.builds_;
    return *this;
}

bool NavWorld::build(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices, const Settings& s,
                     std::string& error) {
    error.clear();
    ++builds_;
    NavMeshPtr mesh = NavMeshBuilder::build(vertices, indices, s, error);
    if (!mesh || !init(*mesh, s, error)) return false;
    // The crowd moved onto the new mesh first; the old one can go.
    mesh_ = std::move(mesh);
    return true;
}

bool NavWorld::buildFromBoxes(const std::vector<std::pair<glm::vec3, glm::vec3>>& boxes, const Settings& s,
                              std::string& error) {
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
    vertices.reserve(boxes.size() * 4);
    indices.reserve(boxes.size() * 6);
    for (const auto& [center, size] : boxes) {
        const glm::vec3 half = glm::abs(size) * 0.5f;
        const float top = center.y + half.y;
        const int base = static_cast<int>(vertices.size());
        vertices.push_back({center.x - half.x, top, center.z - half.z});
        vertices.push_back({center.x - half.x, top, center.z + half.z});
        vertices.push_back({center.x + half.x, top, center.z + half.z});
        vertices.push_back({center.x + half.x, top, center.z - half.z});
        // Two triangles per top face, offset by the vertices already stored: the second box has
        // base 4 and adds 4, 5, 6 and 4, 6, 7.
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return build(vertices, indices, s, error);
}

void NavWorld::clear() {
    reset();
    mesh_.reset();
}
