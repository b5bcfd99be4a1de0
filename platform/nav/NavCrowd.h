#pragma once
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/nav/NavSettings.h"

class dtNavMesh;

// The Detour crowd over one built mesh: agents, their paths and steering, and mesh queries.
// Positions are world space, Y up.
class NavCrowd {
public:
    using AgentId = int;  // -1 = none

    NavCrowd();
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // Queries and crowd over `mesh`, which must outlive this crowd.
    bool init(dtNavMesh& mesh, const NavSettings& s, std::string& error);
    const NavSettings& settings() const;
    // Ids go on from where an earlier crowd left off, so an id of the old one never names an
    // agent of the new one.
    void startIdsAt(AgentId first);
    AgentId nextId() const;

    AgentId addAgent(glm::vec3 pos, float speed, float radius, float accel);
    void removeAgent(AgentId);
    bool hasAgent(AgentId) const;
    bool setDestination(AgentId, glm::vec3 target);
    void setSpeed(AgentId, float speed);
    float speed(AgentId) const;
    void setAvoidance(AgentId, bool on);
    bool avoidance(AgentId) const;
    void stop(AgentId);
    glm::vec3 position(AgentId) const;
    glm::vec3 velocity(AgentId) const;
    bool setPosition(AgentId, glm::vec3);
    float remainingDistance(AgentId) const;
    bool hasPath(AgentId) const;
    bool arrived(AgentId) const;
    void update(float dt);
    int agentCount() const;
    bool nearestPoint(glm::vec3 p, glm::vec3& out) const;
    bool reachable(glm::vec3 from, glm::vec3 to) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
