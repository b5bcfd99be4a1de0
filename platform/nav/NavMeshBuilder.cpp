/*
 * Turns loose triangles into a tiled Detour mesh, with failures travelling up as text and an empty
 * string meaning no error. The input is checked first, then each triangle is turned upward, tested
 * for slope and sorted into every tile it may touch. Each tile with triangles goes through the
 * Recast steps alone and yields one block of Detour data, or none if nothing walkable survives.
 * Only when all tiles are done is the mesh allocated, sized from the tiles actually made, and
 * given ownership of their data. World sizes and cell counts both occur here: Recast's config
 * mostly takes cells, Detour's parameters take world units.
 */
#include "platform/nav/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>

namespace {

// Detour's query filter passes a polygon only if it shares a flag bit with the filter, so a
// polygon left at 0 is never walked on.
constexpr unsigned short kWalkFlag = 1;
// Caps the whole tile grid, empty cells included, before one bucket per cell is allocated.
constexpr int kMaxTiles = 1 << 14;

// Tile data comes from Detour's own allocator, so it must go back through dtFree and not delete.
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
    // The true argument switches logging on, without which doLog would not be called; timing is
    // not needed.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // Each error overwrites the one before. The clamp keeps a negative length from becoming a
        // huge size_t.
        if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<size_t>(std::max(len, 0)));
    }
};

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// An empty result means either a finished tile or one with nothing walkable in it; the caller
// tells them apart by whether `data` was filled. `data` and `polyCount` are set only on success.
std::string buildTile(BuildContext& ctx, const NavSettings& s, const rcConfig& base, int tx, int tz, float tileWorld,
                      const std::vector<float>& verts, const std::vector<int>& tris,
                      const std::vector<unsigned char>& areas, const std::vector<int>& bucket, TileData& data,
                      int& dataSize, int& polyCount) {
    rcConfig cfg = base;
    // The tile is widened by the border on all four sides, so erosion and regions at its edge take
    // account of the neighbour's ground. With the default settings the border is 5 cells, 1.5
    // units: tile 1 of a grid starting at x = 0 covers 48 to 96 but is voxelized from 46.5 to
    // 97.5. Height bounds stay those of the whole mesh.
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = base.bmin[0] + static_cast<float>(tx) * tileWorld - border;
    cfg.bmin[2] = base.bmin[2] + static_cast<float>(tz) * tileWorld - border;
    cfg.bmax[0] = base.bmin[0] + static_cast<float>(tx + 1) * tileWorld + border;
    cfg.bmax[2] = base.bmin[2] + static_cast<float>(tz + 1) * tileWorld + border;

    std::vector<int> tileTris;
    std::vector<unsigned char> tileAreas;
    tileTris.reserve(bucket.size() * 3);
    tileAreas.reserve(bucket.size());
    // Only the indices and areas are gathered per tile; the indices still point into the full
    // vertex array, which is passed whole.
    for (int t : bucket) {
        tileTris.insert(tileTris.end(), tris.begin() + t * 3, tris.begin() + t * 3 + 3);
        tileAreas.push_back(areas[static_cast<size_t>(t)]);
    }

    RcPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return "out of memory for the heightfield";
    if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tileTris.data(), tileAreas.data(),
                              static_cast<int>(tileAreas.size()), *solid, cfg.walkableClimb))
        return "could not rasterize triangles";
    // No ledge filter: erosion already keeps agents a radius from drops, and the filter shaves
    // another cell off both sides (a 1.4 m footbridge would close).
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    // Takes the walkable mark off spans with less than an agent's height free above them. It runs
    // after the obstacle filter, since that one can mark further spans walkable.
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return "could not build the compact heightfield";
    // The compact field now holds what the later steps need, so the larger structure is freed
    // before they allocate.
    solid.reset();
    // The order matters: erosion changes which cells are walkable, the distance field is measured
    // on what remains, and the regions are grown from that field.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return "could not erode the walkable area";
    if (!rcBuildDistanceField(&ctx, *chf)) return "could not build the distance field";
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return "could not build regions";

    RcPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return "could not build contours";
    // Erosion can use up a narrow surface entirely. That is no error: the tile is left without
    // data and the build goes on.
    if (contours->nconts == 0) return {};
    RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) return "could not build polygons";
    RcPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
        return "could not build the detail mesh";
    if (pmesh->npolys == 0) return {};
    // Recast stores vertex indices as 16 bits and keeps 0xffff to mean "no vertex", so a tile must
    // stay below that count.
    if (pmesh->nverts >= 0xffff) return "too many vertices in one tile; lower the tile size";

    // Recast leaves the polygon flags at zero, which would make the whole tile impassable to
    // queries.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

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
    // These three are in world units, so they come from the settings and not from the rounded cell
    // counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    params.tileX = tx;
    // Detour's tile y is the second ground axis, which is world Z here.
    params.tileY = tz;
    params.tileLayer = 0;
    // The polygon mesh's bounds already have the border taken off, so they are the tile's own
    // bounds and its vertices are relative to them.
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

}  // namespace

// Also frees the data of each tile that was added with DT_TILE_FREE_DATA.
void NavMeshFree::operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }

std::string NavMeshBuilder::checkSettings(const NavSettings& s) {
    // Both helpers turn down NaN and infinity, which would otherwise reach the divisions and
    // integer casts in build.
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0; };
    if (!positive(s.cellSize) || !positive(s.cellHeight)) return "cell size and height must be positive";
    if (!positive(s.agentHeight) || !nonNegative(s.agentRadius) || !nonNegative(s.agentMaxClimb))
        return "agent height must be positive, radius and climb not negative";
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(s.agentMaxSlope > 0 && s.agentMaxSlope < 90)) return "agent slope must be between 0 and 90 degrees";
    // The crowd's proximity grid stores agent indices as 16 bits.
    if (s.maxAgents < 1 || s.maxAgents > 0xffff) return "max agents must be between 1 and 65535";
    if (!positive(s.tileSize) || !positive(s.maxAgentRadius)) return "tile size and max agent radius must be positive";
    if (!finite(s.snapExtents) || s.snapExtents.x <= 0 || s.snapExtents.y <= 0 || s.snapExtents.z <= 0)
        return "snap extents must be positive";
    return {};
}

NavMeshPtr NavMeshBuilder::build(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices,
                                 const NavSettings& s, std::string& error) {
    error.clear();
    if (std::string bad = checkSettings(s); !bad.empty()) {
        error = "invalid settings: " + bad;
        return nullptr;
    }
    if (vertices.empty() || indices.size() < 3) {
        error = "no triangles to build from";
        return nullptr;
    }
    if (indices.size() % 3 != 0) {
        error = "index count is not a multiple of 3";
        return nullptr;
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!finite(vertices[i])) {
            error = "vertex " + std::to_string(i) + " is not finite";
            return nullptr;
        }
    }
    // All indices are checked here, because the loops below use them on the vertex array without
    // further tests.
    for (int index : indices) {
        if (index < 0 || static_cast<size_t>(index) >= vertices.size()) {
            error = "index " + std::to_string(index) + " is out of range";
            return nullptr;
        }
    }

    // Turn every triangle to face up, so either winding counts as floor.
    std::vector<float> verts;
    verts.reserve(vertices.size() * 3);
    for (const glm::vec3& v : vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    std::vector<int> tris;
    tris.reserve(indices.size());
    // The bounds grow only from triangles that are kept, so a stray unused vertex cannot enlarge
    // the tile grid.
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (size_t i = 0; i < indices.size(); i += 3) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        const glm::vec3 n = glm::cross(vertices[static_cast<size_t>(b)] - vertices[static_cast<size_t>(a)],
                                       vertices[static_cast<size_t>(c)] - vertices[static_cast<size_t>(a)]);
        // The squared length of the cross product is four times the squared area, so slivers under
        // about 5e-7 square units are dropped. The negated test drops NaN as well.
        if (!(glm::dot(n, n) > 1e-12f)) continue;
        // Recast's slope test needs a normal pointing up. For (0,0,0), (1,0,0), (0,0,1) the
        // normal's y is -1; swapping the last two corners makes it +1.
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
        return nullptr;
    }

    BuildContext ctx;
    // Everything starts unwalkable and the call marks only triangles within the slope limit.
    // Steeper ones stay in the input and are rasterized as unwalkable ground.
    std::vector<unsigned char> areas(static_cast<size_t>(triCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, s.agentMaxSlope, verts.data(), static_cast<int>(vertices.size()), tris.data(),
                            triCount, areas.data());
    if (std::none_of(areas.begin(), areas.end(), [](unsigned char a) { return a != RC_NULL_AREA; })) {
        error = "no triangle is flat enough to walk on";
        return nullptr;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Rounding goes against the agent: height and radius up, climb down. The defaults give 2.0 /
    // 0.2 = 10 cells of height, 0.9 / 0.2 = 4.5 cut to 4 of climb, and 0.4 / 0.3 = 1.33 raised to
    // 2 of radius.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Input is already just walkable surfaces, so keep even small islands (a bus stop kerb).
    cfg.minRegionArea = 4;
    // Counted in cells: regions under 400 cells, 36 square units at the default cell size, are
    // merged into a neighbour where possible.
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    // At least 16 cells, however small the tile size asked for. The defaults give 48 / 0.3 = 160
    // cells, and 170 with a border of 5 on both sides.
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
    // Recast keeps span heights in a limited number of bits and clamps what exceeds them, which
    // would squash high surfaces together.
    if ((cfg.bmax[1] - cfg.bmin[1]) / s.cellHeight >= static_cast<float>(RC_SPAN_MAX_HEIGHT)) {
        error = "walkable surfaces span too much height for the cell height";
        return nullptr;
    }

    const float tileWorld = static_cast<float>(cfg.tileSize) * s.cellSize;
    // The +1 gives a flat extent one tile and puts a point exactly on the far edge in a tile of
    // its own: 100 units over 48 make 3 tiles, 48 make 2. Doubles let a huge product be compared
    // before it is narrowed to int.
    const double tilesX = std::floor((static_cast<double>(hi.x) - lo.x) / tileWorld) + 1;
    const double tilesZ = std::floor((static_cast<double>(hi.z) - lo.z) / tileWorld) + 1;
    if (tilesX * tilesZ > kMaxTiles) {
        error = "walkable area too large for the tile size";
        return nullptr;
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
        // Widening by the border can step outside the grid, so the index is clamped: just below
        // the origin gives -1, which becomes 0.
        auto cell = [&](float v, float origin, int count) {
            return std::clamp(static_cast<int>(std::floor((v - origin) / tileWorld)), 0, count - 1);
        };
        // With a 48 unit tile and a 1.5 border, a triangle from 40 to 47 is looked up from 38.5 to
        // 48.5, so it goes into tiles 0 and 1 though it lies wholly in the first.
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
            std::string bad =
                buildTile(ctx, s, cfg, x, z, tileWorld, verts, tris, areas, bucket, tile.data, tile.size, polys);
            if (!bad.empty()) {
                error = bad + (ctx.lastError.empty() ? "" : " (" + ctx.lastError + ")");
                return nullptr;
            }
            // The bucket had triangles but no polygon came of them, so this grid cell gets no
            // tile.
            if (!tile.data) continue;
            maxPolys = std::max(maxPolys, polys);
            tiles.push_back(std::move(tile));
        }
    }
    if (tiles.empty()) {
        error = "nothing walkable is left once the agent radius is kept clear of the edges";
        return nullptr;
    }

    std::unique_ptr<dtNavMesh, NavMeshFree> mesh(dtAllocNavMesh());
    dtNavMeshParams params{};
    // This must be the origin and tile size that buildTile used, or Detour would look up world
    // positions in the wrong tiles.
    rcVcopy(params.orig, cfg.bmin);
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    // Tile and polygon counts share the bits of one polygon reference, so both are kept to what
    // was really built; init fails when too few bits remain.
    params.maxTiles = static_cast<int>(tiles.size());
    params.maxPolys = maxPolys;
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        error = "navigation mesh too large for its poly references; raise the tile size";
        return nullptr;
    }
    for (Tile& tile : tiles) {
        // The flag makes the mesh free the block later. Ownership is released only after success,
        // so a refused tile is still freed by its own pointer and added ones by the mesh.
        if (dtStatusFailed(mesh->addTile(tile.data.get(), tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            error = "could not add a navigation tile";
            return nullptr;
        }
        tile.data.release();  // owned by the mesh now
    }
    return mesh;
}
