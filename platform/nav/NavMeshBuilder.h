#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/nav/NavSettings.h"

class dtNavMesh;

struct NavMeshFree {
    void operator()(dtNavMesh* p) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshFree>;

// The Recast pass: walkable triangles in, a tiled Detour mesh out.
class NavMeshBuilder {
public:
    // Null, with `error` filled, when the settings are unusable or nothing walkable is left.
    static NavMeshPtr build(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices,
                            const NavSettings& s, std::string& error);
    // Empty when the settings can be built with, else what is wrong with them.
    static std::string checkSettings(const NavSettings& s);
};
