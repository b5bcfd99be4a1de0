#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavSettings.h"

// Walkable navigation mesh (NavMeshBuilder) and the crowd of agents that follow paths over it:
// the crowd's calls (agents, destinations, queries) are this world's own. Knows nothing of game
// objects; positions are world space, Y up.
class NavWorld : public NavCrowd {
public:
    using Settings = NavSettings;

    NavWorld();
    ~NavWorld();
    NavWorld(NavWorld&&) noexcept;
    NavWorld& operator=(NavWorld&&) noexcept;

    // Walkable surfaces as world-space triangles, either winding. Returns false and fills `error`
    // when nothing walkable could be built; the previous mesh and its agents then stay as they were.
    // A successful build drops all agents.
    bool build(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices, const Settings&,
               std::string& error);
    // Top faces of walkable axis-aligned boxes given as (center, size).
    bool buildFromBoxes(const std::vector<std::pair<glm::vec3, glm::vec3>>& boxes, const Settings&, std::string& error);
    bool ready() const { return mesh_ != nullptr; }
    // Drops the mesh and all agents: nothing is walkable until the next build.
    void clear();
    // Builds run so far, successful or not: each is a full pass over the walkable surfaces.
    int buildCount() const { return builds_; }

private:
    NavMeshPtr mesh_;  // the crowd points into it
    int builds_ = 0;
};
