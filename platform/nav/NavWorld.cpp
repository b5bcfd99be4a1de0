#include "platform/nav/NavWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

constexpr unsigned short kWalkFlag = 1;
constexpr int kQueryNodes = 2048;
constexpr int kMaxStraightPath = 256;
constexpr int kMaxTiles = 1 << 14;
constexpr float kMaxStep = 0.1f;  // longer frames are split so fast agents do not overshoot
constexpr int kMaxSubsteps = 10;

struct NavMeshFree {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct QueryFree {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct CrowdFree {
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
struct DataFree {
    void operator()(unsigned char* p) const { dtFree(p); }
};
struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RecastFree>;
using TileData = std::unique_ptr<unsigned char, DataFree>;

// Keeps Recast's last error so a failed build can say why.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR)
            lastError.assign(msg, static_cast<size_t>(std::max(len, 0)));
    }
};

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float distanceToSegment2D(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return glm::length(p - (a + ab * t));
}

std::string checkSettings(const NavWorld::Settings& s) {
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0; };
    if (!positive(s.cellSize) || !positive(s.cellHeight)) return "cell size and height must be positive";
    if (!positive(s.agentHeight) || !nonNegative(s.agentRadius) || !nonNegative(s.agentMaxClimb))
        return "agent height must be positive, radius and climb not negative";
    if (!(s.agentMaxSlope > 0 && s.agentMaxSlope < 90)) return "agent slope must be between 0 and 90 degrees";
    // The crowd's proximity grid stores agent indices as 16 bits.
    if (s.maxAgents < 1 || s.maxAgents > 0xffff) return "max agents must be between 1 and 65535";
    if (!positive(s.tileSize) || !positive(s.maxAgentRadius)) return "tile size and max agent radius must be positive";
    if (!finite(s.snapExtents) || s.snapExtents.x <= 0 || s.snapExtents.y <= 0 || s.snapExtents.z <= 0)
        return "snap extents must be positive";
    return {};
}

struct Agent {
    int crowdIndex = -1;
    bool moving = false;
    bool arrived = false;
    bool avoid = true;  // steers round other agents
    glm::vec3 target{0};
    dtPolyRef targetRef = 0;
};

}  // namespace

struct NavWorld::Impl {
    Settings settings;
    std::unique_ptr<dtNavMesh, NavMeshFree> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryFree> query;
    std::unique_ptr<dtCrowd, CrowdFree> crowd;
    dtQueryFilter filter;
    std::vector<std::vector<int>> islands;  // [tile][poly] -> connected piece of the mesh
    std::unordered_map<AgentId, Agent> agents;
    AgentId nextId = 1;
    int builds = 0;

    const Agent* find(AgentId id) const {
        auto it = agents.find(id);
        return it == agents.end() ? nullptr : &it->second;
    }
    Agent* find(AgentId id) {
        auto it = agents.find(id);
        return it == agents.end() ? nullptr : &it->second;
    }
    const dtCrowdAgent* crowdAgent(const Agent& a) const { return crowd->getAgent(a.crowdIndex); }

    bool snap(glm::vec3 p, dtPolyRef& ref, glm::vec3& out) const {
        ref = 0;
        if (!query || !finite(p)) return false;
        const dtStatus status = query->findNearestPoly(&p.x, &settings.snapExtents.x, &filter, &ref, &out.x);
        return dtStatusSucceed(status) && ref != 0;
    }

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
        for (int t = 0; t < m.getMaxTiles(); ++t) {
            const dtMeshTile* tile = m.getTile(t);
            if (tile && tile->header) islands[static_cast<size_t>(t)].assign(static_cast<size_t>(tile->header->polyCount), -1);
        }
        int next = 0;
        std::vector<dtPolyRef> open;
        for (int t = 0; t < m.getMaxTiles(); ++t) {
            const dtMeshTile* tile = m.getTile(t);
            if (!tile || !tile->header) continue;
            for (int p = 0; p < tile->header->polyCount; ++p) {
                if (islands[static_cast<size_t>(t)][static_cast<size_t>(p)] != -1) continue;
                islands[static_cast<size_t>(t)][static_cast<size_t>(p)] = next;
                open.push_back(m.getPolyRefBase(tile) | static_cast<dtPolyRef>(p));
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
        p.obstacleAvoidanceType = 0;
        p.queryFilterType = 0;
        return p;
    }

    // Standing still is a zero-velocity move: no path to keep, but others can still push it aside.
    void halt(const Agent& a) {
        const float zero[3] = {0, 0, 0};
        crowd->requestMoveVelocity(a.crowdIndex, zero);
    }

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

    float arriveDistance(const dtCrowdAgent& ca) const { return std::max(0.1f, ca.params.radius * 0.25f); }

    // Avoidance weighs time to impact, so an agent whose target lies a little before a wall
    // prefers standing still to closing in, and fast agents see walls from far. Once the target
    // is in straight sight and close, there is nothing to steer around but other agents, and
    // collisions still keep those apart.
    void steerHome(const Agent& a) {
        const dtCrowdAgent* ca = crowdAgent(a);
        bool avoid = a.avoid;
        if (avoid && ca->ncorners > 0 && (ca->cornerFlags[ca->ncorners - 1] & DT_STRAIGHTPATH_END)) {
            const float* end = &ca->cornerVerts[(ca->ncorners - 1) * 3];
            const float near = std::max(ca->params.radius * 4.f, ca->params.maxSpeed * 0.6f);
            avoid = glm::length(glm::vec2(end[0] - ca->npos[0], end[2] - ca->npos[2])) > near;
        }
        const bool avoiding = (ca->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0;
        if (avoid == avoiding) return;
        dtCrowdAgentParams params = ca->params;
        params.updateFlags ^= DT_CROWD_OBSTACLE_AVOIDANCE;
        crowd->updateAgentParameters(a.crowdIndex, &params);
    }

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
            const bool there = miss <= arriveDistance(*ca) && std::abs(to.y - a->target.y) <= settings.agentHeight;
            if (there) {
                // Put it on the spot: a fast agent may have hopped a little past it.
                dtCrowdAgent* edit = crowd->getEditableAgent(a->crowdIndex);
                edit->corridor.movePosition(&a->target.x, query.get(), &filter);
                dtVcopy(edit->npos, edit->corridor.getPos());
                dtVset(edit->vel, 0, 0, 0);
                dtVset(edit->dvel, 0, 0, 0);
                dtVset(edit->nvel, 0, 0, 0);
            }
            if (there || ca->targetState == DT_CROWDAGENT_TARGET_FAILED || ca->state == DT_CROWDAGENT_STATE_INVALID) {
                a->moving = false;
                a->arrived = there;
                halt(*a);
            }
        }
    }

    std::string buildTile(BuildContext& ctx, const rcConfig& base, int tx, int tz, float tileWorld,
                          const std::vector<float>& verts, const std::vector<int>& tris,
                          const std::vector<unsigned char>& areas, const std::vector<int>& bucket,
                          TileData& data, int& dataSize, int& polyCount) const {
        rcConfig cfg = base;
        const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
        cfg.bmin[0] = base.bmin[0] + static_cast<float>(tx) * tileWorld - border;
        cfg.bmin[2] = base.bmin[2] + static_cast<float>(tz) * tileWorld - border;
        cfg.bmax[0] = base.bmin[0] + static_cast<float>(tx + 1) * tileWorld + border;
        cfg.bmax[2] = base.bmin[2] + static_cast<float>(tz + 1) * tileWorld + border;

        std::vector<int> tileTris;
        std::vector<unsigned char> tileAreas;
        tileTris.reserve(bucket.size() * 3);
        tileAreas.reserve(bucket.size());
        for (int t : bucket) {
            tileTris.insert(tileTris.end(), tris.begin() + t * 3, tris.begin() + t * 3 + 3);
            tileAreas.push_back(areas[static_cast<size_t>(t)]);
        }

        RcPtr<rcHeightfield> solid(rcAllocHeightfield());
        if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
            return "out of memory for the heightfield";
        if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tileTris.data(),
                                  tileAreas.data(), static_cast<int>(tileAreas.size()), *solid, cfg.walkableClimb))
            return "could not rasterize triangles";
        // No ledge filter: erosion already keeps agents a radius from drops, and the filter shaves
        // another cell off both sides (a 1.4 m footbridge would close).
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

        RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
        if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
            return "could not build the compact heightfield";
        solid.reset();
        if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return "could not erode the walkable area";
        if (!rcBuildDistanceField(&ctx, *chf)) return "could not build the distance field";
        if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
            return "could not build regions";

        RcPtr<rcContourSet> contours(rcAllocContourSet());
        if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
            return "could not build contours";
        if (contours->nconts == 0) return {};
        RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
        if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh))
            return "could not build polygons";
        RcPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
        if (!detail ||
            !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
            return "could not build the detail mesh";
        if (pmesh->npolys == 0) return {};
        if (pmesh->nverts >= 0xffff) return "too many vertices in one tile; lower the tile size";

        for (int i = 0; i < pmesh->npolys; ++i)
            pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

        dtNavMeshCreateParams params{};
        params.verts = pmesh->verts;
        params.vertCount = pmesh->nverts;
        params.polys = pmesh->polys;
        params.polyAreas = pmesh->areas;
        params.polyFlags = pmesh->flags;
        params.polyCount = pmesh->npolys;
        params.nvp = pmesh->nvp;
        params.detailMeshes = detail->meshes;
        params.detailVerts = detail->verts;
        params.detailVertsCount = detail->nverts;
        params.detailTris = detail->tris;
        params.detailTriCount = detail->ntris;
        params.walkableHeight = settings.agentHeight;
        params.walkableRadius = settings.agentRadius;
        params.walkableClimb = settings.agentMaxClimb;
        params.tileX = tx;
        params.tileY = tz;
        params.tileLayer = 0;
        rcVcopy(params.bmin, pmesh->bmin);
        rcVcopy(params.bmax, pmesh->bmax);
        params.cs = cfg.cs;
        params.ch = cfg.ch;
        params.buildBvTree = true;
        unsigned char* raw = nullptr;
        if (!dtCreateNavMeshData(&params, &raw, &dataSize)) return "could not create tile data";
        data.reset(raw);
        polyCount = pmesh->npolys;
        return {};
    }
};

NavWorld::NavWorld() : impl_(std::make_unique<Impl>()) {}
NavWorld::~NavWorld() = default;
NavWorld::NavWorld(NavWorld&&) noexcept = default;
NavWorld& NavWorld::operator=(NavWorld&&) noexcept = default;

bool NavWorld::build(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices, const Settings& s,
                     std::string& error) {
    error.clear();
    if (!impl_) impl_ = std::make_unique<Impl>();
    ++impl_->builds;
    if (std::string bad = checkSettings(s); !bad.empty()) {
        error = "invalid settings: " + bad;
        return false;
    }
    if (vertices.empty() || indices.size() < 3) {
        error = "no triangles to build from";
        return false;
    }
    if (indices.size() % 3 != 0) {
        error = "index count is not a multiple of 3";
        return false;
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!finite(vertices[i])) {
            error = "vertex " + std::to_string(i) + " is not finite";
            return false;
        }
    }
    for (int index : indices) {
        if (index < 0 || static_cast<size_t>(index) >= vertices.size()) {
            error = "index " + std::to_string(index) + " is out of range";
            return false;
        }
    }

    // Turn every triangle to face up, so either winding counts as floor.
    std::vector<float> verts;
    verts.reserve(vertices.size() * 3);
    for (const glm::vec3& v : vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    std::vector<int> tris;
    tris.reserve(indices.size());
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (size_t i = 0; i < indices.size(); i += 3) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        const glm::vec3 n = glm::cross(vertices[static_cast<size_t>(b)] - vertices[static_cast<size_t>(a)],
                                       vertices[static_cast<size_t>(c)] - vertices[static_cast<size_t>(a)]);
        if (!(glm::dot(n, n) > 1e-12f)) continue;
        if (n.y < 0) std::swap(b, c);
        for (int k : {a, b, c}) {
            lo = glm::min(lo, vertices[static_cast<size_t>(k)]);
            hi = glm::max(hi, vertices[static_cast<size_t>(k)]);
        }
        tris.insert(tris.end(), {a, b, c});
    }
    const int triCount = static_cast<int>(tris.size() / 3);
    if (triCount == 0) {
        error = "all triangles are degenerate";
        return false;
    }

    BuildContext ctx;
    std::vector<unsigned char> areas(static_cast<size_t>(triCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, s.agentMaxSlope, verts.data(), static_cast<int>(vertices.size()), tris.data(),
                            triCount, areas.data());
    if (std::none_of(areas.begin(), areas.end(), [](unsigned char a) { return a != RC_NULL_AREA; })) {
        error = "no triangle is flat enough to walk on";
        return false;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Input is already just walkable surfaces, so keep even small islands (a bus stop kerb).
    cfg.minRegionArea = 4;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = std::max(16, static_cast<int>(s.tileSize / s.cellSize));
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;
    cfg.detailSampleDist = s.cellSize * 6.f;
    cfg.detailSampleMaxError = s.cellHeight;
    cfg.bmin[0] = lo.x;
    cfg.bmin[1] = lo.y - s.cellHeight;
    cfg.bmin[2] = lo.z;
    cfg.bmax[1] = hi.y + s.agentHeight;
    if ((cfg.bmax[1] - cfg.bmin[1]) / s.cellHeight >= static_cast<float>(RC_SPAN_MAX_HEIGHT)) {
        error = "walkable surfaces span too much height for the cell height";
        return false;
    }

    const float tileWorld = static_cast<float>(cfg.tileSize) * s.cellSize;
    const double tilesX = std::floor((static_cast<double>(hi.x) - lo.x) / tileWorld) + 1;
    const double tilesZ = std::floor((static_cast<double>(hi.z) - lo.z) / tileWorld) + 1;
    if (tilesX * tilesZ > kMaxTiles) {
        error = "walkable area too large for the tile size";
        return false;
    }
    const int tw = static_cast<int>(tilesX), th = static_cast<int>(tilesZ);

    // Each tile sees the triangles overlapping it plus its border.
    std::vector<std::vector<int>> buckets(static_cast<size_t>(tw * th));
    const float border = static_cast<float>(cfg.borderSize) * s.cellSize;
    for (int t = 0; t < triCount; ++t) {
        float minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
        for (int k = 0; k < 3; ++k) {
            const float* v = &verts[static_cast<size_t>(tris[static_cast<size_t>(t * 3 + k)]) * 3];
            minX = std::min(minX, v[0]);
            maxX = std::max(maxX, v[0]);
            minZ = std::min(minZ, v[2]);
            maxZ = std::max(maxZ, v[2]);
        }
        auto cell = [&](float v, float origin, int count) {
            return std::clamp(static_cast<int>(std::floor((v - origin) / tileWorld)), 0, count - 1);
        };
        const int x0 = cell(minX - border, lo.x, tw), x1 = cell(maxX + border, lo.x, tw);
        const int z0 = cell(minZ - border, lo.z, th), z1 = cell(maxZ + border, lo.z, th);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) buckets[static_cast<size_t>(z * tw + x)].push_back(t);
    }

    struct Tile {
        TileData data;
        int size = 0;
    };
    std::vector<Tile> tiles;
    int maxPolys = 0;
    for (int z = 0; z < th; ++z) {
        for (int x = 0; x < tw; ++x) {
            const std::vector<int>& bucket = buckets[static_cast<size_t>(z * tw + x)];
            if (bucket.empty()) continue;
            Tile tile;
            int polys = 0;
            std::string bad = impl_->buildTile(ctx, cfg, x, z, tileWorld, verts, tris, areas, bucket, tile.data,
                                               tile.size, polys);
            if (!bad.empty()) {
                error = bad + (ctx.lastError.empty() ? "" : " (" + ctx.lastError + ")");
                return false;
            }
            if (!tile.data) continue;
            maxPolys = std::max(maxPolys, polys);
            tiles.push_back(std::move(tile));
        }
    }
    if (tiles.empty()) {
        error = "nothing walkable is left once the agent radius is kept clear of the edges";
        return false;
    }

    std::unique_ptr<dtNavMesh, NavMeshFree> mesh(dtAllocNavMesh());
    dtNavMeshParams params{};
    rcVcopy(params.orig, cfg.bmin);
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    params.maxTiles = static_cast<int>(tiles.size());
    params.maxPolys = maxPolys;
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        error = "navigation mesh too large for its poly references; raise the tile size";
        return false;
    }
    for (Tile& tile : tiles) {
        if (dtStatusFailed(mesh->addTile(tile.data.get(), tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            error = "could not add a navigation tile";
            return false;
        }
        tile.data.release();  // owned by the mesh now
    }

    std::unique_ptr<dtNavMeshQuery, QueryFree> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) {
        error = "could not set up mesh queries";
        return false;
    }
    std::unique_ptr<dtCrowd, CrowdFree> crowd(dtAllocCrowd());
    const float crowdRadius = std::max(s.maxAgentRadius, s.agentRadius);
    if (!crowd || !crowd->init(s.maxAgents, crowdRadius, mesh.get())) {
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
    impl_->mesh = std::move(mesh);
    impl_->settings = s;
    impl_->settings.maxAgentRadius = crowdRadius;
    impl_->labelIslands();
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
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return build(vertices, indices, s, error);
}

bool NavWorld::ready() const { return impl_ && impl_->mesh != nullptr; }

void NavWorld::clear() {
    if (!impl_) return;
    // Crowd before mesh: the crowd points into it.
    impl_->agents.clear();
    impl_->crowd.reset();
    impl_->query.reset();
    impl_->mesh.reset();
    impl_->islands.clear();
}

int NavWorld::buildCount() const { return impl_ ? impl_->builds : 0; }

const NavWorld::Settings& NavWorld::settings() const {
    static const Settings defaults;
    return impl_ ? impl_->settings : defaults;
}

NavWorld::AgentId NavWorld::addAgent(glm::vec3 pos, float speed, float radius, float accel) {
    if (!ready() || !std::isfinite(speed) || !std::isfinite(radius) || !std::isfinite(accel)) return -1;
    Impl& w = *impl_;
    dtPolyRef ref = 0;
    glm::vec3 snapped;
    if (!w.snap(pos, ref, snapped)) return -1;
    const dtCrowdAgentParams params = w.agentParams(std::max(speed, 0.f),
                                                    std::clamp(radius, 0.05f, w.settings.maxAgentRadius),
                                                    std::max(accel, 0.f), true);
    const int index = w.crowd->addAgent(&snapped.x, &params);
    if (index < 0) return -1;
    const AgentId id = w.nextId++;
    w.agents[id].crowdIndex = index;
    w.halt(w.agents[id]);
    return id;
}

void NavWorld::removeAgent(AgentId id) {
    if (!impl_) return;
    if (const Agent* a = impl_->find(id)) {
        impl_->crowd->removeAgent(a->crowdIndex);
        impl_->agents.erase(id);
    }
}

bool NavWorld::hasAgent(AgentId id) const { return impl_ && impl_->find(id) != nullptr; }

bool NavWorld::setDestination(AgentId id, glm::vec3 target) {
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

void NavWorld::setSpeed(AgentId id, float speed) {
    if (!impl_ || !std::isfinite(speed)) return;
    Impl& w = *impl_;
    if (const Agent* a = w.find(id)) {
        const dtCrowdAgentParams& old = w.crowdAgent(*a)->params;
        const dtCrowdAgentParams params =
            w.agentParams(std::max(speed, 0.f), old.radius, old.maxAcceleration, a->avoid);
        w.crowd->updateAgentParameters(a->crowdIndex, &params);
    }
}

void NavWorld::setAvoidance(AgentId id, bool on) {
    if (!impl_) return;
    Impl& w = *impl_;
    if (Agent* a = w.find(id)) {
        a->avoid = on;
        const dtCrowdAgentParams& old = w.crowdAgent(*a)->params;
        const dtCrowdAgentParams params = w.agentParams(old.maxSpeed, old.radius, old.maxAcceleration, on);
        w.crowd->updateAgentParameters(a->crowdIndex, &params);
    }
}

bool NavWorld::avoidance(AgentId id) const {
    const Agent* a = impl_ ? impl_->find(id) : nullptr;
    return a && a->avoid;
}

float NavWorld::speed(AgentId id) const {
    const Agent* a = impl_ ? impl_->find(id) : nullptr;
    return a ? impl_->crowdAgent(*a)->params.maxSpeed : 0.f;
}

void NavWorld::stop(AgentId id) {
    if (!impl_) return;
    if (Agent* a = impl_->find(id)) {
        a->moving = false;
        a->arrived = false;
        impl_->halt(*a);
    }
}

glm::vec3 NavWorld::position(AgentId id) const {
    const Agent* a = impl_ ? impl_->find(id) : nullptr;
    if (!a) return glm::vec3(0);
    const float* p = impl_->crowdAgent(*a)->npos;
    return {p[0], p[1], p[2]};
}

glm::vec3 NavWorld::velocity(AgentId id) const {
    const Agent* a = impl_ ? impl_->find(id) : nullptr;
    if (!a) return glm::vec3(0);
    const float* v = impl_->crowdAgent(*a)->vel;
    return {v[0], v[1], v[2]};
}

bool NavWorld::setPosition(AgentId id, glm::vec3 pos) {
    if (!impl_) return false;
    Impl& w = *impl_;
    Agent* a = w.find(id);
    if (!a) return false;
    dtPolyRef ref = 0;
    glm::vec3 snapped;
    if (!w.snap(pos, ref, snapped)) return false;
    // The crowd has no teleport; re-adding resets the corridor at the new spot.
    const dtCrowdAgentParams params = w.crowdAgent(*a)->params;
    w.crowd->removeAgent(a->crowdIndex);
    a->crowdIndex = w.crowd->addAgent(&snapped.x, &params);
    if (a->crowdIndex < 0) {  // cannot happen: the slot was just freed
        w.agents.erase(id);
        return false;
    }
    w.halt(*a);
    a->arrived = false;
    if (a->moving && !w.requestMove(*a, a->targetRef, a->target)) a->moving = false;
    return true;
}

float NavWorld::remainingDistance(AgentId id) const {
    const Agent* a = impl_ ? impl_->find(id) : nullptr;
    if (!a || !a->moving) return 0.f;
    const dtCrowdAgent* ca = impl_->crowdAgent(*a);
    const glm::vec3 pos(ca->npos[0], ca->npos[1], ca->npos[2]);
    const dtPathCorridor& corridor = ca->corridor;
    if (ca->targetState != DT_CROWDAGENT_TARGET_VALID || corridor.getPathCount() == 0)
        return glm::distance(pos, a->target);  // path still being searched

    float points[kMaxStraightPath * 3];
    int count = 0;
    const dtStatus status = impl_->query->findStraightPath(ca->npos, corridor.getTarget(), corridor.getPath(),
                                                           corridor.getPathCount(), points, nullptr, nullptr,
                                                           &count, kMaxStraightPath);
    if (dtStatusFailed(status) || count == 0) return glm::distance(pos, a->target);
    float total = 0;
    glm::vec3 prev = pos;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 p(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]);
        total += glm::distance(prev, p);
        prev = p;
    }
    // A partial corridor (long trip, replanned on the way) ends short of the target.
    return total + glm::distance(prev, a->target);
}

bool NavWorld::hasPath(AgentId id) const {
    const Agent* a = impl_ ? impl_->find(id) : nullptr;
    return a && a->moving;
}

bool NavWorld::arrived(AgentId id) const {
    const Agent* a = impl_ ? impl_->find(id) : nullptr;
    return a && a->arrived;
}

void NavWorld::update(float dt) {
    if (!ready() || !(dt > 0) || !std::isfinite(dt) || impl_->agents.empty()) return;
    const int steps = std::min(kMaxSubsteps, static_cast<int>(std::ceil(dt / kMaxStep)));
    for (int i = 0; i < steps; ++i) impl_->step(dt / static_cast<float>(steps));
}

int NavWorld::agentCount() const { return impl_ ? static_cast<int>(impl_->agents.size()) : 0; }

bool NavWorld::nearestPoint(glm::vec3 p, glm::vec3& out) const {
    dtPolyRef ref = 0;
    return impl_ && impl_->snap(p, ref, out);
}

bool NavWorld::reachable(glm::vec3 from, glm::vec3 to) const {
    if (!ready()) return false;
    dtPolyRef a = 0, b = 0;
    glm::vec3 pa, pb;
    if (!impl_->snap(from, a, pa) || !impl_->snap(to, b, pb)) return false;
    const int island = impl_->island(a);
    return island >= 0 && island == impl_->island(b);
}
