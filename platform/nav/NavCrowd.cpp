/*
 * Moves agents over a Detour navigation mesh and answers position, path and reachability queries
 * about it. Public ids map to agent records, and each record points at a slot in the Detour crowd,
 * so a slot can change while its id stays. init() must succeed before agents can be added; it also
 * labels the connected pieces of the mesh, which destinations are later checked against. A
 * destination is snapped to the mesh, checked for reachability and handed to the crowd. update()
 * then splits the frame into steps, and each step advances the crowd and decides which moves have
 * ended.
 */
#include "platform/nav/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kQueryNodes = 2048;
constexpr int kMaxStraightPath = 256;
// Seconds.
constexpr float kMaxStep = 0.1f;  // longer frames are split so fast agents do not overshoot
// Caps the work of one frame. Beyond one second of dt the steps grow longer than kMaxStep instead
// of more numerous.
constexpr int kMaxSubsteps = 10;

// Detour objects come from its own allocator, so they must go back through the matching free call
// and not through delete.
struct QueryFree {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct CrowdFree {
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Projects p on the line through a and b and clamps the result to the segment. With a=(0,0),
// b=(10,0), p=(4,3), t is 0.4, the closest point is (4,0) and the distance 3. For p=(12,0) t
// clamps to 1, giving 2. When a equals b, t stays 0 and the result is the distance to a.
float distanceToSegment2D(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return glm::length(p - (a + ab * t));
}

// The crowd's slot for an agent plus the state of its last move. moving and arrived are never both
// true; both are false after a stop or a failed move. target and targetRef are the snapped
// destination and its polygon, and mean something only once a move was accepted.
struct Agent {
    int crowdIndex = -1;
    bool moving = false;
    bool arrived = false;
    bool avoid = true;  // steers round other agents
    glm::vec3 target{0};
    dtPolyRef targetRef = 0;
};

}  // namespace

// Everything that belongs to one mesh, so reset() can drop it by swapping in a fresh Impl. Until
// init() succeeds, query, crowd and mesh are null and agents is empty; methods rely on a found
// agent implying a live crowd.
struct NavCrowd::Impl {
    NavSettings settings;
    dtNavMesh* mesh = nullptr;  // owned by the navigation world, outlives this
    std::unique_ptr<dtNavMeshQuery, QueryFree> query;
    std::unique_ptr<dtCrowd, CrowdFree> crowd;
    dtQueryFilter filter;
    std::vector<std::vector<int>> islands;  // [tile][poly] -> connected piece of the mesh
    std::unordered_map<AgentId, Agent> agents;
    // Only grows, and reset() carries it over, so an id kept by a caller cannot come to name
    // another agent.
    AgentId nextId = 1;

    const Agent* find(AgentId id) const {
        auto it = agents.find(id);
        return it == agents.end() ? nullptr : &it->second;
    }
    Agent* find(AgentId id) {
        auto it = agents.find(id);
        return it == agents.end() ? nullptr : &it->second;
    }
    const dtCrowdAgent* crowdAgent(const Agent& a) const { return crowd->getAgent(a.crowdIndex); }

    // Finds the nearest polygon within snapExtents of p. Detour reports success even when the box
    // holds no polygon, so ref must be checked as well. The null query test is what makes calls
    // before init() answer "nowhere".
    bool snap(glm::vec3 p, dtPolyRef& ref, glm::vec3& out) const {
        ref = 0;
        if (!query || !finite(p)) return false;
        const dtStatus status = query->findNearestPoly(&p.x, &settings.snapExtents.x, &filter, &ref, &out.x);
        return dtStatusSucceed(status) && ref != 0;
    }

    // Returns -1 for a polygon outside the label table. Callers must treat that as unknown, since
    // two unknown polygons would otherwise compare as connected.
    int island(dtPolyRef ref) const {
        unsigned int salt = 0, tile = 0, poly = 0;
        mesh->decodePolyId(ref, salt, tile, poly);
        if (tile >= islands.size() || poly >= islands[tile].size()) return -1;
        return islands[tile][poly];
    }

    // Flood fill over polygon links once per build, so reachability is a lookup rather than a search.
    void labelIslands() {
        const dtNavMesh& m = *mesh;
        islands.assign(static_cast<size_t>(m.getMaxTiles()), {});
        // Size the table for all tiles before filling it: links cross tile borders, so the fill
        // may write labels into a tile the outer loop has not reached yet.
        for (int t = 0; t < m.getMaxTiles(); ++t) {
            const dtMeshTile* tile = m.getTile(t);
            if (tile && tile->header)
                islands[static_cast<size_t>(t)].assign(static_cast<size_t>(tile->header->polyCount), -1);
        }
        int next = 0;
        std::vector<dtPolyRef> open;
        for (int t = 0; t < m.getMaxTiles(); ++t) {
            const dtMeshTile* tile = m.getTile(t);
            if (!tile || !tile->header) continue;
            for (int p = 0; p < tile->header->polyCount; ++p) {
                // An already labelled polygon was reached from an earlier one. With polygons 0 and
                // 1 linked and 2 alone, the labels become 0, 0 and 1.
                if (islands[static_cast<size_t>(t)][static_cast<size_t>(p)] != -1) continue;
                islands[static_cast<size_t>(t)][static_cast<size_t>(p)] = next;
                open.push_back(m.getPolyRefBase(tile) | static_cast<dtPolyRef>(p));
                // An explicit stack keeps large meshes from recursing deeply. Polygons are
                // labelled when pushed, not when popped, so none is pushed twice.
                while (!open.empty()) {
                    const dtPolyRef ref = open.back();
                    open.pop_back();
                    const dtMeshTile* at = nullptr;
                    const dtPoly* poly = nullptr;
                    m.getTileAndPolyByRefUnsafe(ref, &at, &poly);
                    for (unsigned int l = poly->firstLink; l != DT_NULL_LINK; l = at->links[l].next) {
                        const dtPolyRef nb = at->links[l].ref;
                        unsigned int salt = 0, it = 0, ip = 0;
                        m.decodePolyId(nb, salt, it, ip);
                        int& label = islands[it][ip];
                        if (label == -1) {
                            label = next;
                            open.push_back(nb);
                        }
                    }
                }
                ++next;
            }
        }
    }

    // Builds the full parameter set each time, so a change of speed or avoidance also refreshes
    // the ranges derived from speed and radius. Radius 0.4 at speed 3.5 gives a query range of 3.2
    // + 1.75 = 4.95 and a path optimization range of 12.
    dtCrowdAgentParams agentParams(float speed, float radius, float accel, bool avoid) const {
        dtCrowdAgentParams p{};
        p.radius = radius;
        p.height = settings.agentHeight;
        p.maxAcceleration = accel;
        p.maxSpeed = speed;
        // Fast agents need to see each other from further away to avoid in time.
        p.collisionQueryRange = radius * 8.f + speed * 0.5f;
        p.pathOptimizationRange = radius * 30.f;
        p.separationWeight = 0;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        if (avoid) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        // Slot 0 is the avoidance preset that init() tunes; the two must stay the same.
        p.obstacleAvoidanceType = 0;
        p.queryFilterType = 0;
        return p;
    }

    // Standing still is a zero-velocity move: no path to keep, but others can still push it aside.
    void halt(const Agent& a) {
        const float zero[3] = {0, 0, 0};
        crowd->requestMoveVelocity(a.crowdIndex, zero);
    }

    // Checks first and writes the agent's state only after the crowd accepts, so a refusal leaves
    // the current move running. Comparing islands rejects an unreachable target here, where a path
    // search would settle for a partial path towards it.
    bool requestMove(Agent& a, dtPolyRef ref, glm::vec3 target) {
        const dtCrowdAgent* ca = crowdAgent(a);
        if (ca->state == DT_CROWDAGENT_STATE_INVALID) return false;
        const int from = island(ca->corridor.getFirstPoly());
        if (from < 0 || from != island(ref)) return false;
        if (!crowd->requestMoveTarget(a.crowdIndex, ref, &target.x)) return false;
        a.moving = true;
        a.arrived = false;
        a.target = target;
        a.targetRef = ref;
        return true;
    }

    // Radius 0.4 gives 0.1, which is also the floor for smaller agents; radius 2.5 gives 0.625.
    float arriveDistance(const dtCrowdAgent& ca) const { return std::max(0.1f, ca.params.radius * 0.25f); }

    // Avoidance weighs time to impact, so an agent whose target lies a little before a wall
    // prefers standing still to closing in, and fast agents see walls from far. Once the target
    // is in straight sight and close, there is nothing to steer around but other agents, and
    // collisions still keep those apart.
    void steerHome(const Agent& a) {
        const dtCrowdAgent* ca = crowdAgent(a);
        bool avoid = a.avoid;
        // The end flag on the last corner means the path's end is among the corners the crowd
        // currently sees. Without it the agent keeps its own avoidance setting.
        if (avoid && ca->ncorners > 0 && (ca->cornerFlags[ca->ncorners - 1] & DT_STRAIGHTPATH_END)) {
            const float* end = &ca->cornerVerts[(ca->ncorners - 1) * 3];
            // Radius 0.4 at speed 3.5 gives the larger of 1.6 and 2.1, so avoidance switches off
            // within 2.1 units of the end.
            const float near = std::max(ca->params.radius * 4.f, ca->params.maxSpeed * 0.6f);
            avoid = glm::length(glm::vec2(end[0] - ca->npos[0], end[2] - ca->npos[2])) > near;
        }
        const bool avoiding = (ca->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0;
        // The flag is toggled below, which is right only because the wanted and current states are
        // known to differ here. It also skips a parameter update when nothing changes.
        if (avoid == avoiding) return;
        dtCrowdAgentParams params = ca->params;
        params.updateFlags ^= DT_CROWD_OBSTACLE_AVOIDANCE;
        crowd->updateAgentParameters(a.crowdIndex, &params);
    }

    // Notes where each moving agent starts, advances the whole crowd once, then settles the moves
    // that ended. The saved pointers into agents stay valid because nothing is added or erased
    // meanwhile.
    void step(float dt) {
        std::vector<std::pair<Agent*, glm::vec3>> before;
        before.reserve(agents.size());
        for (auto& [id, a] : agents) {
            if (!a.moving) continue;
            steerHome(a);
            const float* p = crowdAgent(a)->npos;
            before.emplace_back(&a, glm::vec3(p[0], p[1], p[2]));
        }

        crowd->update(dt, nullptr);

        for (auto& [a, from] : before) {
            const dtCrowdAgent* ca = crowdAgent(*a);
            const glm::vec3 to(ca->npos[0], ca->npos[1], ca->npos[2]);
            // Judge arrival on the whole step, so an agent that hops past the target still arrives.
            const float miss = distanceToSegment2D({a->target.x, a->target.z}, {from.x, from.z}, {to.x, to.z});
            // The flat distance alone would let an agent under a bridge arrive at a target on top
            // of it, so the height must match within one agent height too.
            const bool there = miss <= arriveDistance(*ca) && std::abs(to.y - a->target.y) <= settings.agentHeight;
            if (there) {
                // Put it on the spot: a fast agent may have hopped a little past it.
                dtCrowdAgent* edit = crowd->getEditableAgent(a->crowdIndex);
                // Move the corridor and copy its position back, so that the path and npos agree on
                // where the agent stands.
                edit->corridor.movePosition(&a->target.x, query.get(), &filter);
                dtVcopy(edit->npos, edit->corridor.getPos());
                // Clear the velocities as well, or the leftover speed would carry the agent off
                // the spot again.
                dtVset(edit->vel, 0, 0, 0);
                dtVset(edit->dvel, 0, 0, 0);
                dtVset(edit->nvel, 0, 0, 0);
            }
            // A failed path search or an agent that lost the mesh ends the move too, but without
            // counting as an arrival.
            if (there || ca->targetState == DT_CROWDAGENT_TARGET_FAILED || ca->state == DT_CROWDAGENT_STATE_INVALID) {
                a->moving = false;
                a->arrived = there;
                halt(*a);
            }
        }
    }
};

NavCrowd::NavCrowd() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to destroy it. A
// moved-from crowd has a null impl_, which is what the impl_ checks below are for.
NavCrowd::~NavCrowd() = default;
NavCrowd::NavCrowd(NavCrowd&&) noexcept = default;
NavCrowd& NavCrowd::operator=(NavCrowd&&) noexcept = default;

void NavCrowd::reset() {
    const AgentId next = impl_->nextId;
    impl_ = std::make_unique<Impl>();
    impl_->nextId = next;
}

bool NavCrowd::init(dtNavMesh& mesh, const NavSettings& s, std::string& error) {
    // Query and crowd are built in locals and moved into impl_ only once both work, so an early
    // return leaves the running crowd untouched.
    std::unique_ptr<dtNavMeshQuery, QueryFree> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(&mesh, kQueryNodes))) {
        error = "could not set up mesh queries";
        return false;
    }
    std::unique_ptr<dtCrowd, CrowdFree> crowd(dtAllocCrowd());
    const float crowdRadius = std::max(s.maxAgentRadius, s.agentRadius);
    if (!crowd || !crowd->init(s.maxAgents, crowdRadius, &mesh)) {
        error = "could not set up the crowd";
        return false;
    }
    // Cheap avoidance: the game runs many agents per frame.
    dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(0, &avoid);

    // Crowd before mesh: the crowd points into it.

    impl_->agents.clear();
    impl_->crowd = std::move(crowd);
    impl_->query = std::move(query);
    impl_->mesh = &mesh;
    impl_->settings = s;
    // Keep the radius the crowd was really set up with, since addAgent() clamps to it. With
    // agentRadius 3 and maxAgentRadius 2.5 it becomes 3.
    impl_->settings.maxAgentRadius = crowdRadius;
    // Reads the mesh pointer, so it must follow that assignment.
    impl_->labelIslands();
    return true;
}

const NavSettings& NavCrowd::settings() const { return impl_->settings; }

NavCrowd::AgentId NavCrowd::addAgent(glm::vec3 pos, float speed, float radius, float accel) {
    if (!std::isfinite(speed) || !std::isfinite(radius) || !std::isfinite(accel)) return -1;
    Impl& w = *impl_;
    dtPolyRef ref = 0;
    glm::vec3 snapped;
    // Also stops calls made before init(), when there is no crowd to add to.
    if (!w.snap(pos, ref, snapped)) return -1;
    const dtCrowdAgentParams params = w.agentParams(
        std::max(speed, 0.f), std::clamp(radius, 0.05f, w.settings.maxAgentRadius), std::max(accel, 0.f), true);
    // Returns -1 when every slot is taken; no id is used up in that case.
    const int index = w.crowd->addAgent(&snapped.x, &params);
    if (index < 0) return -1;
    const AgentId id = w.nextId++;
    w.agents[id].crowdIndex = index;
    w.halt(w.agents[id]);
    return id;
}

void NavCrowd::removeAgent(AgentId id) {
    if (!impl_) return;
    if (const Agent* a = impl_->find(id)) {
        // Free the slot before erasing the record, because a points into the map.
        impl_->crowd->removeAgent(a->crowdIndex);
        impl_->agents.erase(id);
    }
}

bool NavCrowd::hasAgent(AgentId id) const { return impl_ && impl_->find(id) != nullptr; }

bool NavCrowd::setDestination(AgentId id, glm::vec3 target) {
    if (!impl_) return false;
    Impl& w = *impl_;
    Agent* a = w.find(id);
    if (!a) return false;
    dtPolyRef ref = 0;
    glm::vec3 snapped;
    if (!w.snap(target, ref, snapped)) return false;
    // Asking again for the same spot every frame must not restart the path search.
    if (a->moving && ref == a->targetRef && glm::distance(snapped, a->target) < 0.01f) return true;
    return w.requestMove(*a, ref, snapped);
}

void NavCrowd::setSpeed(AgentId id, float speed) {
    if (!impl_ || !std::isfinite(speed)) return;
    Impl& w = *impl_;
    if (const Agent* a = w.find(id)) {
        // Radius and acceleration are read back from the crowd, which holds the only copy. The
        // avoidance flag comes from the agent instead, since steerHome() may have switched the
        // crowd's flag off for the moment.
        const dtCrowdAgentParams& old = w.crowdAgent(*a)->params;
        const dtCrowdAgentParams params =
            w.agentParams(std::max(speed, 0.f), old.radius, old.maxAcceleration, a->avoid);
        w.crowd->updateAgentParameters(a->crowdIndex, &params);
    }
}

void NavCrowd::setAvoidance(AgentId id, bool on) {
    if (!impl_) return;
    Impl& w = *impl_;
    if (Agent* a = w.find(id)) {
        a->avoid = on;
        const dtCrowdAgentParams& old = w.crowdAgent(*a)->params;
        const dtCrowdAgentParams params = w.agentParams(old.maxSpeed, old.radius, old.maxAcceleration, on);
        w.crowd->updateAgentParameters(a->crowdIndex, &params);
    }
}

bool NavCrowd::avoidance(AgentId id) const {
    const Agent* a = impl_ ? impl_->find(id) : nullptr;
    return a && a->avoid;
}

float NavCrowd::speed(AgentId id) const {
    const Agent* a = impl_ ? impl_->find(id) : nullptr;
    return a ? impl_->crowdAgent(*a)->params.maxSpeed : 0.f;
}

void NavCrowd::stop(AgentId id) {
    if (!impl_) return;
    if (Agent* a = impl_->find(id)) {
        a->moving = false;
        a->arrived = false;
        impl_->halt(*a);
    }
}

glm::vec3 NavCrowd::position(AgentId id) const {
    const Agent* a = impl_ ? impl_->find(id) : nullptr;
    if (!a) return glm::vec3(0);
    const float* p = impl_->crowdAgent(*a)->npos;
    return {p[0], p[1], p[2]};
}

glm::vec3 NavCrowd::velocity(AgentId id) const {
    const Agent* a = impl_ ? impl_->find(id) : nullptr;
    if (!a) return glm::vec3(0);
    const float* v = impl_->crowdAgent(*a)->vel;
    return {v[0], v[1], v[2]};
}

bool NavCrowd::setPosition(AgentId id, glm::vec3 pos) {
    if (!impl_) return false;
    Impl& w = *impl_;
    Agent* a = w.find(id);
    if (!a) return false;
    dtPolyRef ref = 0;
    glm::vec3 snapped;
    if (!w.snap(pos, ref, snapped)) return false;
    // The crowd has no teleport; re-adding resets the corridor at the new spot.
    const dtCrowdAgentParams params = w.crowdAgent(*a)->params;
    // params is a copy taken before this call, since the slot it came from is released here and
    // may be reused by the add below.
    w.crowd->removeAgent(a->crowdIndex);
    a->crowdIndex = w.crowd->addAgent(&snapped.x, &params);
    if (a->crowdIndex < 0) {  // cannot happen: the slot was just freed
        w.agents.erase(id);
        return false;
    }
    w.halt(*a);
    a->arrived = false;
    // The new corridor knows no target, so the old one is requested again. If the new spot lies on
    // another island, the request is refused and the agent stands still, yet the teleport itself
    // still succeeds.
    if (a->moving && !w.requestMove(*a, a->targetRef, a->target)) a->moving = false;
    return true;
}

float NavCrowd::remainingDistance(AgentId id) const {
    const Agent* a = impl_ ? impl_->find(id) : nullptr;
    if (!a || !a->moving) return 0.f;
    const dtCrowdAgent* ca = impl_->crowdAgent(*a);
    const glm::vec3 pos(ca->npos[0], ca->npos[1], ca->npos[2]);
    const dtPathCorridor& corridor = ca->corridor;
    if (ca->targetState != DT_CROWDAGENT_TARGET_VALID || corridor.getPathCount() == 0)
        return glm::distance(pos, a->target);  // path still being searched

    float points[kMaxStraightPath * 3];
    int count = 0;
    const dtStatus status =
        impl_->query->findStraightPath(ca->npos, corridor.getTarget(), corridor.getPath(), corridor.getPathCount(),
                                       points, nullptr, nullptr, &count, kMaxStraightPath);
    if (dtStatusFailed(status) || count == 0) return glm::distance(pos, a->target);
    float total = 0;
    glm::vec3 prev = pos;
    // Sums the legs from corner to corner. Standing at (0,0,0) with corners (0,0,0), (3,0,0) and
    // (3,0,4), the legs are 0, 3 and 4, so the total is 7.
    for (int i = 0; i < count; ++i) {
        const glm::vec3 p(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]);
        total += glm::distance(prev, p);
        prev = p;
    }
    // A partial corridor (long trip, replanned on the way) ends short of the target.
    return total + glm::distance(prev, a->target);
}

bool NavCrowd::hasPath(AgentId id) const {
    const Agent* a = impl_ ? impl_->find(id) : nullptr;
    return a && a->moving;
}

bool NavCrowd::arrived(AgentId id) const {
    const Agent* a = impl_ ? impl_->find(id) : nullptr;
    return a && a->arrived;
}

void NavCrowd::update(float dt) {
    // Written as !(dt > 0) so that NaN is turned away along with zero and negative values. The
    // empty check also keeps step() from running before init(), when there is no crowd.
    if (!(dt > 0) || !std::isfinite(dt) || impl_->agents.empty()) return;
    // A dt of 0.25 gives 3 steps of about 0.083; a dt of 2 would need 20, is capped at 10 and runs
    // steps of 0.2.
    const int steps = std::min(kMaxSubsteps, static_cast<int>(std::ceil(dt / kMaxStep)));
    for (int i = 0; i < steps; ++i) impl_->step(dt / static_cast<float>(steps));
}

int NavCrowd::agentCount() const { return impl_ ? static_cast<int>(impl_->agents.size()) : 0; }

bool NavCrowd::nearestPoint(glm::vec3 p, glm::vec3& out) const {
    dtPolyRef ref = 0;
    return impl_ && impl_->snap(p, ref, out);
}

bool NavCrowd::reachable(glm::vec3 from, glm::vec3 to) const {
    dtPolyRef a = 0, b = 0;
    glm::vec3 pa, pb;
    if (!impl_->snap(from, a, pa) || !impl_->snap(to, b, pb)) return false;
    const int island = impl_->island(a);
    // Only labels are compared, so the cost does not grow with the distance between the points.
    return island >= 0 && island == impl_->island(b);
}
