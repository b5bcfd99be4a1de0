/*
 * Holds a navigation mesh together with the crowd that walks on it, and replaces or drops the two
 * as a pair. The crowd refers into the mesh, so the old crowd is destroyed before the old mesh.
 * The next agent id is taken from a crowd before it goes, which keeps ids from being reused across
 * builds. The agent and query calls go straight to the crowd, and without one they do nothing or
 * give a neutral answer.
 */
#include "platform/nav/NavWorld.h"

#include <cmath>

#include "platform/nav/NavCrowd.h"

NavWorld::NavWorld() = default;
NavWorld::~NavWorld() {
    crowd_.reset();  // before the mesh it points into
}
NavWorld::NavWorld(NavWorld&&) noexcept = default;
// Assigning the mesh frees the old one, so the old crowd must be gone by then. The moved crowd
// stays valid because the mesh object keeps its address; only the pointer to it changes hands.
NavWorld& NavWorld::operator=(NavWorld&& o) noexcept {
    crowd_.reset();
    mesh_ = std::move(o.mesh_);
    crowd_ = std::move(o.crowd_);
    settings_ = o.settings_;
    builds_ = o.builds_;
    nextId_ = o.nextId_;
    return *this;
}

bool NavWorld::build(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices, const Settings& s,
                     std::string& error) {
    error.clear();
    // Counted before anything can fail, so refused input adds to the count as well.
    ++builds_;
    // The new mesh and crowd are made in locals, so a failure in either leaves the members as they
    // were.
    NavMeshPtr mesh = NavMeshBuilder::build(vertices, indices, s, error);
    if (!mesh) return false;
    auto crowd = std::make_unique<NavCrowd>();
    if (!crowd->init(*mesh, s, error)) return false;
    // After clear there is no crowd to ask, and the number saved there is used instead.
    if (crowd_) nextId_ = crowd_->nextId();
    crowd->startIdsAt(nextId_);
    // Crowd before mesh: the old crowd points into the old mesh.
    crowd_ = std::move(crowd);
    mesh_ = std::move(mesh);
    settings_ = crowd_->settings();
    return true;
}

bool NavWorld::buildFromBoxes(const std::vector<std::pair<glm::vec3, glm::vec3>>& boxes, const Settings& s,
                              std::string& error) {
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
    vertices.reserve(boxes.size() * 4);
    indices.reserve(boxes.size() * 6);
    for (const auto& [center, size] : boxes) {
        // A negative size gives the same box as a positive one. A box centred at y = 0 with a
        // height of 0.2 has its walkable face at 0.1.
        const glm::vec3 half = glm::abs(size) * 0.5f;
        const float top = center.y + half.y;
        const int base = static_cast<int>(vertices.size());
        vertices.push_back({center.x - half.x, top, center.z - half.z});
        vertices.push_back({center.x - half.x, top, center.z + half.z});
        vertices.push_back({center.x + half.x, top, center.z + half.z});
        vertices.push_back({center.x + half.x, top, center.z - half.z});
        // This corner order already faces up. A box with no width or depth gives triangles without
        // area, which the builder drops.
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return build(vertices, indices, s, error);
}

bool NavWorld::ready() const { return mesh_ != nullptr && crowd_ != nullptr; }

void NavWorld::clear() {
    // Saved before the crowd is destroyed, so agents of the next build do not take up old ids.
    if (crowd_) nextId_ = crowd_->nextId();
    crowd_.reset();
    mesh_.reset();
}

int NavWorld::buildCount() const { return builds_; }

const NavWorld::Settings& NavWorld::settings() const { return settings_; }

// Without a crowd the answer is -1, the same as for an agent that could not be placed, so callers
// need only one test.
NavWorld::AgentId NavWorld::addAgent(glm::vec3 pos, float speed, float radius, float accel) {
    return crowd_ ? crowd_->addAgent(pos, speed, radius, accel) : -1;
}
void NavWorld::removeAgent(AgentId id) {
    if (crowd_) crowd_->removeAgent(id);
}
bool NavWorld::hasAgent(AgentId id) const { return crowd_ && crowd_->hasAgent(id); }
bool NavWorld::setDestination(AgentId id, glm::vec3 target) { return crowd_ && crowd_->setDestination(id, target); }
void NavWorld::setSpeed(AgentId id, float speed) {
    if (crowd_) crowd_->setSpeed(id, speed);
}
float NavWorld::speed(AgentId id) const { return crowd_ ? crowd_->speed(id) : 0.f; }
void NavWorld::setAvoidance(AgentId id, bool on) {
    if (crowd_) crowd_->setAvoidance(id, on);
}
bool NavWorld::avoidance(AgentId id) const { return crowd_ && crowd_->avoidance(id); }
void NavWorld::stop(AgentId id) {
    if (crowd_) crowd_->stop(id);
}
glm::vec3 NavWorld::position(AgentId id) const { return crowd_ ? crowd_->position(id) : glm::vec3(0); }
glm::vec3 NavWorld::velocity(AgentId id) const { return crowd_ ? crowd_->velocity(id) : glm::vec3(0); }
bool NavWorld::setPosition(AgentId id, glm::vec3 pos) { return crowd_ && crowd_->setPosition(id, pos); }
float NavWorld::remainingDistance(AgentId id) const { return crowd_ ? crowd_->remainingDistance(id) : 0.f; }
bool NavWorld::hasPath(AgentId id) const { return crowd_ && crowd_->hasPath(id); }
bool NavWorld::arrived(AgentId id) const { return crowd_ && crowd_->arrived(id); }
void NavWorld::update(float dt) {
    if (crowd_) crowd_->update(dt);
}
int NavWorld::agentCount() const { return crowd_ ? crowd_->agentCount() : 0; }
bool NavWorld::nearestPoint(glm::vec3 p, glm::vec3& out) const { return crowd_ && crowd_->nearestPoint(p, out); }
bool NavWorld::reachable(glm::vec3 from, glm::vec3 to) const { return crowd_ && crowd_->reachable(from, to); }
