#pragma once
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/nav/NavSettings.h"

class dtNavMesh;

// The Detour crowd over one built mesh: agents, their paths and steering, and mesh queries.
// Positions are world space, Y up. Before a mesh is set (or after reset) it has no agents, takes
// none, and every query answers "nowhere".
class NavCrowd {
public:
    using AgentId = int;  // -1 = none

    NavCrowd();
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;
    NavCrowd(NavCrowd&&) noexcept;
    NavCrowd& operator=(NavCrowd&&) noexcept;

    // Queries and crowd over `mesh`, which must outlive this crowd (or the next init or reset).
    // Success drops every agent; failure leaves the crowd as it was. Ids go on from where the
    // earlier mesh's left off, so an old id never names a new agent.
    bool init(dtNavMesh& mesh, const NavSettings& s, std::string& error);
    // No mesh and no agents any more; ids still go on.
    void reset();
    const NavSettings& settings() const;

    // Snapped to the mesh within NavSettings::snapExtents; -1 if off-mesh, no mesh yet or full.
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
    // Nearest point on the mesh within NavSettings::snapExtents, for placing things.
    bool nearestPoint(glm::vec3 p, glm::vec3& out) const;
    // Both points snap to the mesh and are joined by it.
    bool reachable(glm::vec3 from, glm::vec3 to) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
