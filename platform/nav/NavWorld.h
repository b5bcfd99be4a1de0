#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavSettings.h"

class NavCrowd;

// Walkable navigation mesh (NavMeshBuilder) plus a crowd of agents that follow paths over it
// (NavCrowd). Knows nothing of
// game objects; positions are world space, Y up.
class NavWorld {
public:
    using Settings = NavSettings;
    using AgentId = int;  // -1 = none

    NavWorld();
    ~NavWorld();
    NavWorld(NavWorld&&) noexcept;
    NavWorld& operator=(NavWorld&&) noexcept;
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    // Walkable surfaces as world-space triangles, either winding. Returns false and fills `error`
    // when nothing walkable could be built; the previous mesh and its agents then stay as they were.
    // A successful build drops all agents.
    bool build(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices, const Settings&,
               std::string& error);
    // Top faces of walkable axis-aligned boxes given as (center, size).
    bool buildFromBoxes(const std::vector<std::pair<glm::vec3, glm::vec3>>& boxes, const Settings&, std::string& error);
    bool ready() const;
    const Settings& settings() const;
    // Drops the mesh and all agents: nothing is walkable until the next build.
    void clear();
    // Builds run so far, successful or not: each is a full pass over the walkable surfaces.
    int buildCount() const;

    // Snapped to the mesh within Settings::snapExtents; -1 if off-mesh, not built or full.
    AgentId addAgent(glm::vec3 pos, float speed, float radius = 0.4f, float accel = 1e4f);
    void removeAgent(AgentId);
    bool hasAgent(AgentId) const;
    // False (and the agent's current move untouched) if the target is off-mesh or on a part of
    // the mesh the agent cannot reach.
    bool setDestination(AgentId, glm::vec3 target);
    void setSpeed(AgentId, float speed);
    float speed(AgentId) const;
    // Steering round other agents (on by default). Off, the agent keeps its line and only
    // collisions keep it from walking through others, so cars queue rather than overtake.
    void setAvoidance(AgentId, bool on);
    bool avoidance(AgentId) const;
    void stop(AgentId);  // stand still, keep the agent
    glm::vec3 position(AgentId) const;
    glm::vec3 velocity(AgentId) const;
    // Teleport onto the mesh, keeping the destination if it is still reachable. False if off-mesh.
    bool setPosition(AgentId, glm::vec3);
    // Along the path to the destination; 0 when not moving.
    float remainingDistance(AgentId) const;
    bool hasPath(AgentId) const;  // moving towards a destination
    bool arrived(AgentId) const;  // reached the last destination and has not been sent on since
    void update(float dt);        // dt may be 0
    int agentCount() const;

    // Nearest point on the mesh within Settings::snapExtents, for placing things.
    bool nearestPoint(glm::vec3 p, glm::vec3& out) const;
    // Both points snap to the mesh and are joined by it.
    bool reachable(glm::vec3 from, glm::vec3 to) const;

private:
    NavMeshPtr mesh_;
    std::unique_ptr<NavCrowd> crowd_;  // after the mesh: it points into it, so it goes first
    Settings settings_;
    int builds_ = 0;
    AgentId nextId_ = 1;  // carried from crowd to crowd
};
