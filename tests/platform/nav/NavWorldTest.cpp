/*
 * Drives NavWorld directly, without a scene or Harness, over hand-made boxes and triangles. A test
 * builds the mesh first, then adds agents, gives them destinations and steps the world with
 * update, reading position, path state and remaining distance back through the agent's id. A
 * successful rebuild or a clear drops the agents and leaves their ids stale, while a failed build
 * changes neither mesh nor agents. Refused requests show up as false or -1, and the tests check
 * that they leave earlier state alone.
 */
#include "platform/nav/NavWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using Boxes = std::vector<std::pair<glm::vec3, glm::vec3>>;

// 40 x 40 floor with its top at y = 0.
const Boxes kPlane = {{{0, -0.5f, 0}, {40, 1, 40}}};

// Two floors with a 4 m gap between them, joined only by a footbridge 1.4 m wide at z = 0.
Boxes islands(bool withBridge) {
    // Each box is a centre and a full size, so the floors cover x -12 to -2 and 2 to 12. The
    // bridge runs from -2.5 to 2.5 and overlaps each floor by half a unit, which joins them into
    // one walkable area.
    Boxes boxes = {{{-7, -0.5f, 0}, {10, 1, 10}}, {{7, -0.5f, 0}, {10, 1, 10}}};
    if (withBridge) boxes.push_back({{0, -0.5f, 0}, {5, 1, 1.4f}});
    return boxes;
}

// Leaves height out, since the mesh surface may lie slightly above or below the box top.
float flatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

class NavWorldTest : public ::testing::Test {
protected:
    // May be called again within a test: it rebuilds the same world, which drops its agents.
    void build(const Boxes& boxes, NavWorld::Settings settings = {}) {
        std::string error;
        ASSERT_TRUE(nav.buildFromBoxes(boxes, settings, error)) << error;
    }
    // Runs until the agent arrives or the time is up; returns the simulated time taken.
    float walk(NavWorld::AgentId id, float seconds, float dt = 0.05f) {
        // Arrival is tested before each step, so an agent already there takes 0 seconds. Running
        // out of time also returns normally, so callers must check arrived themselves.
        float t = 0;
        while (t < seconds && !nav.arrived(id)) {
            nav.update(dt);
            t += dt;
        }
        return t;
    }
    NavWorld nav;
};

TEST_F(NavWorldTest, BoxTopsSnapPointsOntoTheMesh) {
    build(kPlane);
    ASSERT_TRUE(nav.ready());
    glm::vec3 out;
    ASSERT_TRUE(nav.nearestPoint({3, 1.5f, -2}, out));
    EXPECT_NEAR(out.x, 3, 1e-3f);
    EXPECT_NEAR(out.y, 0, 0.25f);
    EXPECT_NEAR(out.z, -2, 1e-3f);

    // The rim is kept clear by the agent radius, so a point on the edge snaps inward.
    ASSERT_TRUE(nav.nearestPoint({20, 0, 0}, out));
    // The mesh should end near 20 - 0.4 = 19.6, with 0.05 of slack. The lower bound catches a rim
    // cut back much too far.
    EXPECT_LE(out.x, 20 - 0.4f + 0.05f);
    EXPECT_GT(out.x, 18.5f);

    // The search reaches only so far: 10 units beyond the edge, or 10 above the floor, finds
    // nothing instead of a distant point.
    EXPECT_FALSE(nav.nearestPoint({30, 0, 0}, out));
    EXPECT_FALSE(nav.nearestPoint({0, 10, 0}, out));
}

TEST_F(NavWorldTest, EitherWindingIsWalkable) {
    const std::vector<glm::vec3> quad = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
    // The second list swaps two corners of each triangle, which turns its normal from up to down.
    // A slope test on the signed normal would throw that floor away.
    for (const std::vector<int>& indices : {std::vector<int>{0, 1, 2, 0, 2, 3}, std::vector<int>{0, 2, 1, 0, 3, 2}}) {
        std::string error;
        ASSERT_TRUE(nav.build(quad, indices, {}, error)) << error;
        glm::vec3 out;
        EXPECT_TRUE(nav.nearestPoint({1, 0, 1}, out));
        EXPECT_TRUE(nav.reachable({-3, 0, -3}, {3, 0, 3}));
    }
}

TEST_F(NavWorldTest, BadInputFailsWithAReason) {
    const glm::vec3 nan(std::nanf(""), 0, 0);
    NavWorld::Settings zeroCell;
    zeroCell.cellSize = 0;
    struct Case {
        const char* name;
        std::vector<glm::vec3> vertices;
        std::vector<int> indices;
        NavWorld::Settings settings;
    };
    const std::vector<glm::vec3> quad = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
    // Each row breaks one thing. The quad has four vertices, so 4 is the first index out of range.
    // The wall lies wholly in the plane z = 0 and has no floor to stand on. The half-unit triangle
    // vanishes once the agent radius is taken off its edges.
    const std::vector<Case> cases = {
        {"empty", {}, {}, {}},
        {"partial triangle", quad, {0, 1}, {}},
        {"index count", quad, {0, 1, 2, 0}, {}},
        {"index range", quad, {0, 1, 4}, {}},
        {"negative index", quad, {0, -1, 2}, {}},
        {"not finite", {nan, {0, 0, 10}, {10, 0, 10}}, {0, 1, 2}, {}},
        {"collinear", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, {0, 1, 2}, {}},
        {"wall only", {{0, 0, 0}, {0, 5, 0}, {10, 0, 0}}, {0, 1, 2}, {}},
        {"narrower than the agent", {{0, 0, 0}, {0, 0, 0.5f}, {0.5f, 0, 0.5f}}, {0, 1, 2}, {}},
        {"bad settings", quad, {0, 1, 2}, zeroCell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, because a failed build would keep an earlier mesh and ready()
        // would then say nothing about this one.
        NavWorld fresh;
        std::string error;
        EXPECT_FALSE(fresh.build(c.vertices, c.indices, c.settings, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(fresh.ready());
        EXPECT_EQ(fresh.addAgent({0, 0, 0}, 2), -1);
    }
    std::string error;
    EXPECT_FALSE(nav.buildFromBoxes({}, {}, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(NavWorldTest, FailedRebuildKeepsTheOldMeshAndAgents) {
    build(kPlane);
    const NavWorld::AgentId id = nav.addAgent({0, 0, 0}, 2);
    std::string error;
    // An empty box list fails the build; the id handed out before must still work afterwards.
    EXPECT_FALSE(nav.buildFromBoxes({}, {}, error));
    EXPECT_TRUE(nav.ready());
    EXPECT_TRUE(nav.hasAgent(id));
    EXPECT_TRUE(nav.setDestination(id, {5, 0, 0}));
}

TEST_F(NavWorldTest, ClearLeavesNothingWalkableUntilTheNextBuild) {
    build(kPlane);
    const NavWorld::AgentId id = nav.addAgent({0, 0, 0}, 2);
    std::string error;
    EXPECT_FALSE(nav.buildFromBoxes({}, {}, error));
    // One good build plus one failed one.
    EXPECT_EQ(nav.buildCount(), 2);  // failed builds count: they cost the same pass

    // Unlike the failed build above, this drops both mesh and agents.
    nav.clear();
    glm::vec3 out;
    EXPECT_FALSE(nav.ready());
    EXPECT_EQ(nav.agentCount(), 0);
    EXPECT_FALSE(nav.hasAgent(id));
    EXPECT_FALSE(nav.setDestination(id, {5, 0, 0}));
    EXPECT_EQ(nav.addAgent({0, 0, 0}, 2), -1);
    EXPECT_FALSE(nav.nearestPoint({0, 0, 0}, out));
    EXPECT_FALSE(nav.reachable({0, 0, 0}, {5, 0, 0}));
    // Updating or clearing an empty world must do no harm, and neither counts as a build.
    nav.update(0.1f);
    nav.clear();
    EXPECT_EQ(nav.buildCount(), 2);

    build(kPlane);
    EXPECT_EQ(nav.buildCount(), 3);
    const NavWorld::AgentId fresh = nav.addAgent({0, 0, 0}, 2);
    // Ids do not start over after a clear, so whoever still holds the old one cannot steer the new
    // agent.
    EXPECT_NE(fresh, id);
    EXPECT_TRUE(nav.setDestination(fresh, {5, 0, 0}));
}

TEST_F(NavWorldTest, AgentWalksAcrossAPlaneAndArrives) {
    build(kPlane);
    const glm::vec3 target(10, 0, 5);
    const NavWorld::AgentId id = nav.addAgent({-10, 0.3f, 0}, 3);
    ASSERT_NE(id, -1);
    EXPECT_NEAR(nav.position(id).y, 0, 0.25f);  // snapped down onto the floor
    ASSERT_TRUE(nav.setDestination(id, target));
    EXPECT_TRUE(nav.hasPath(id));

    const float straight = flatDistance(nav.position(id), target);
    // Two steps make 0.2 s, by which time the agent must be at full speed. On open floor the path
    // has no corners, so the remaining distance equals the straight one.
    nav.update(0.1f);
    nav.update(0.1f);
    EXPECT_NEAR(glm::length(nav.velocity(id)), 3, 0.1f);
    EXPECT_NEAR(nav.remainingDistance(id), flatDistance(nav.position(id), target), 0.1f);
    EXPECT_LT(nav.remainingDistance(id), straight);

    // The 0.2 adds the two steps taken above. The distance is about 20.6, so at speed 3 the walk
    // must take between roughly 6.9 and 8.9 seconds.
    const float taken = walk(id, 20) + 0.2f;
    ASSERT_TRUE(nav.arrived(id));
    EXPECT_GT(taken, straight / 3);  // walked, no faster than its speed
    EXPECT_LT(taken, straight / 3 + 2);
    EXPECT_LT(flatDistance(nav.position(id), target), 0.15f);
    // Arriving ends the path, so arrived and hasPath are not true together here.
    EXPECT_FALSE(nav.hasPath(id));
    EXPECT_EQ(nav.remainingDistance(id), 0);

    // Arrived agents stand still.
    const glm::vec3 at = nav.position(id);
    for (int i = 0; i < 20; ++i) nav.update(0.05f);
    EXPECT_LT(glm::distance(nav.position(id), at), 0.01f);
}

TEST_F(NavWorldTest, WalkersAndCarsArriveWithLongFrames) {
    build(kPlane);
    struct Case {
        float speed, radius, dt;
    };
    // The longest frames cover 30 * 0.1 = 3 and 10 * 0.5 = 5 units, far more than the 0.02 allowed
    // at the target. Arrival therefore cannot depend on a frame happening to end close by.
    for (const Case c : {Case{2, 0.4f, 0.02f}, Case{4, 0.4f, 0.1f}, Case{10, 0.4f, 0.1f}, Case{10, 1.5f, 0.1f},
                         Case{30, 0.4f, 0.1f}, Case{10, 0.4f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " radius " << c.radius << " dt " << c.dt);
        const NavWorld::AgentId id = nav.addAgent({-15, 0, -15}, c.speed, c.radius);
        ASSERT_NE(id, -1);
        const glm::vec3 target(14, 0, 18.5f);  // close to the rim, like a stop at the kerb
        ASSERT_TRUE(nav.setDestination(id, target));
        walk(id, 30, c.dt);
        EXPECT_TRUE(nav.arrived(id));
        EXPECT_LT(flatDistance(nav.position(id), target), 0.02f);
        // Otherwise this agent would stand on the target that the next case walks to.
        nav.removeAgent(id);
    }
}

TEST_F(NavWorldTest, AgentCrossesTheGapOnlyOverTheBridge) {
    build(islands(true));
    ASSERT_TRUE(nav.reachable({-8, 0, 4}, {8, 0, 4}));
    const NavWorld::AgentId id = nav.addAgent({-8, 0, 4}, 3);
    ASSERT_TRUE(nav.setDestination(id, {8, 0, 4}));
    // The straight path runs over the gap, so the remaining distance must be the detour.
    nav.update(0.05f);
    // The straight line is 16 units; bending in to the bridge and out again makes it about 18.
    EXPECT_GT(nav.remainingDistance(id), 16.5f);

    float closestToBridge = 100;
    for (float t = 0; t < 30 && !nav.arrived(id); t += 0.05f) {
        nav.update(0.05f);
        const glm::vec3 p = nav.position(id);
        // Between x -2 and 2 there is only the bridge, which reaches 0.7 to either side of z = 0.
        if (std::abs(p.x) < 2) {
            ASSERT_LE(std::abs(p.z), 0.7f) << "over the gap at x " << p.x;
        }
        // At 0.15 units a step, a crossing cannot skip this one-unit window. If the agent never
        // came through, the starting value of 100 would stay and fail the check below.
        if (std::abs(p.x) < 0.5f) closestToBridge = std::min(closestToBridge, std::abs(p.z));
    }
    EXPECT_TRUE(nav.arrived(id));
    EXPECT_LT(closestToBridge, 0.7f);
    EXPECT_LT(flatDistance(nav.position(id), {8, 0, 4}), 0.15f);
}

TEST_F(NavWorldTest, UnreachableTargetIsRefused) {
    build(islands(false));
    EXPECT_FALSE(nav.reachable({-8, 0, 0}, {8, 0, 0}));
    EXPECT_TRUE(nav.reachable({-8, 0, 0}, {-4, 0, 3}));
    const NavWorld::AgentId id = nav.addAgent({-8, 0, 0}, 3);
    ASSERT_TRUE(nav.setDestination(id, {-6, 0, 0}));
    EXPECT_FALSE(nav.setDestination(id, {8, 0, 0}));   // other island
    EXPECT_FALSE(nav.setDestination(id, {0, 0, 30}));  // off the mesh
    // An id that was never handed out is refused like a bad target.
    EXPECT_FALSE(nav.setDestination(id + 99, {-6, 0, 0}));
    // The refused requests left the earlier move alone.
    walk(id, 10);
    EXPECT_TRUE(nav.arrived(id));
    EXPECT_LT(flatDistance(nav.position(id), {-6, 0, 0}), 0.15f);
}

TEST_F(NavWorldTest, ZeroSpeedHaltsUntilSpedUpAgain) {
    build(kPlane);
    const NavWorld::AgentId id = nav.addAgent({-10, 0, 0}, 3);
    ASSERT_TRUE(nav.setDestination(id, {10, 0, 0}));
    for (int i = 0; i < 20; ++i) nav.update(0.05f);
    nav.setSpeed(id, 0);
    EXPECT_EQ(nav.speed(id), 0);
    // One step to come to rest before the position is recorded.
    nav.update(0.05f);
    const glm::vec3 held = nav.position(id);
    for (int i = 0; i < 40; ++i) nav.update(0.05f);
    EXPECT_LT(glm::distance(nav.position(id), held), 0.01f);
    EXPECT_LT(glm::length(nav.velocity(id)), 0.01f);
    // Speed 0 only holds the agent: the path survives, so raising the speed is enough to send it
    // on.
    EXPECT_TRUE(nav.hasPath(id));

    nav.setSpeed(id, 4);
    EXPECT_EQ(nav.speed(id), 4);
    walk(id, 20);
    EXPECT_TRUE(nav.arrived(id));
}

TEST_F(NavWorldTest, StopKeepsTheAgentStandingStill) {
    build(kPlane);
    const NavWorld::AgentId id = nav.addAgent({-10, 0, 0}, 3);
    ASSERT_TRUE(nav.setDestination(id, {10, 0, 0}));
    for (int i = 0; i < 20; ++i) nav.update(0.05f);
    nav.stop(id);
    nav.update(0.05f);
    const glm::vec3 held = nav.position(id);
    for (int i = 0; i < 40; ++i) nav.update(0.05f);
    EXPECT_LT(glm::distance(nav.position(id), held), 0.01f);
    EXPECT_FALSE(nav.hasPath(id));
    // A stopped agent has neither a path nor an arrival, so code waiting for arrived would wait
    // on. Its speed stays for the next destination.
    EXPECT_FALSE(nav.arrived(id));
    EXPECT_EQ(nav.agentCount(), 1);
    EXPECT_EQ(nav.speed(id), 3);
}

TEST_F(NavWorldTest, ZeroFrameMovesNothing) {
    build(kPlane);
    const NavWorld::AgentId id = nav.addAgent({-10, 0, 0}, 3);
    ASSERT_TRUE(nav.setDestination(id, {10, 0, 0}));
    const glm::vec3 start = nav.position(id);
    // NaN compares false with everything, so a plain dt <= 0 check would let it through and spoil
    // the positions.
    for (float dt : {0.f, -1.f, std::nanf("")}) nav.update(dt);
    EXPECT_EQ(nav.position(id), start);
    EXPECT_TRUE(nav.hasPath(id));
}

TEST_F(NavWorldTest, AgentsComeAndGo) {
    NavWorld::Settings two;
    two.maxAgents = 2;
    build(kPlane, two);
    // This refusal must not use up one of the two slots, or the second agent below would not fit.
    EXPECT_EQ(nav.addAgent({0, 0, 30}, 2), -1);  // off the mesh
    const NavWorld::AgentId a = nav.addAgent({-5, 0, 0}, 2);
    const NavWorld::AgentId b = nav.addAgent({5, 0, 0}, 2);
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);
    EXPECT_EQ(nav.addAgent({0, 0, 5}, 2), -1);  // full
    EXPECT_EQ(nav.agentCount(), 2);

    nav.removeAgent(a);
    // Removing twice is harmless: the count drops by one, not two.
    nav.removeAgent(a);
    EXPECT_EQ(nav.agentCount(), 1);
    EXPECT_FALSE(nav.hasAgent(a));
    EXPECT_FALSE(nav.setDestination(a, {0, 0, 0}));

    // The freed slot is reused, but the old id must not reach the new agent.
    const NavWorld::AgentId c = nav.addAgent({0, 0, -5}, 2);
    ASSERT_NE(c, -1);
    EXPECT_NE(c, a);
    // Sent with the stale id, this must move neither the agent in the reused slot nor the other
    // one.
    nav.setPosition(a, {3, 0, 3});
    EXPECT_LT(flatDistance(nav.position(c), {0, 0, -5}), 0.01f);
    EXPECT_LT(flatDistance(nav.position(b), {5, 0, 0}), 0.01f);
}

TEST_F(NavWorldTest, RebuildDropsAgents) {
    build(kPlane);
    const NavWorld::AgentId id = nav.addAgent({0, 0, 0}, 2);
    ASSERT_TRUE(nav.setDestination(id, {5, 0, 5}));
    build(islands(true));
    EXPECT_EQ(nav.agentCount(), 0);
    EXPECT_FALSE(nav.hasAgent(id));
    nav.update(0.1f);
    const NavWorld::AgentId fresh = nav.addAgent({-8, 0, 0}, 2);
    // The mesh is new, but ids go on from before, so the old one stays dead.
    EXPECT_NE(fresh, id);
    EXPECT_TRUE(nav.setDestination(fresh, {8, 0, 0}));
}

TEST_F(NavWorldTest, TeleportKeepsTheDestination) {
    build(islands(true));
    const NavWorld::AgentId id = nav.addAgent({-8, 0, 0}, 3);
    ASSERT_TRUE(nav.setDestination(id, {-4, 0, 3}));
    nav.update(0.1f);
    // Off the mesh, so refused. The agent has moved at most 3 * 0.1 = 0.3 units from its start,
    // within the 0.5 allowed.
    EXPECT_FALSE(nav.setPosition(id, {0, 0, 30}));
    EXPECT_LT(flatDistance(nav.position(id), {-8, 0, 0}), 0.5f);

    // Lands on the other island and is snapped to the floor. The kept destination now needs a new
    // path back over the bridge.
    ASSERT_TRUE(nav.setPosition(id, {8, 0.5f, -3}));
    EXPECT_LT(flatDistance(nav.position(id), {8, 0, -3}), 0.01f);
    EXPECT_TRUE(nav.hasPath(id));
    walk(id, 20);
    EXPECT_TRUE(nav.arrived(id));
    EXPECT_LT(flatDistance(nav.position(id), {-4, 0, 3}), 0.15f);

    // From an island the destination cannot be reached from, the move is dropped.
    build(islands(false));
    const NavWorld::AgentId cut = nav.addAgent({-8, 0, 0}, 3);
    ASSERT_TRUE(nav.setDestination(cut, {-4, 0, 3}));
    ASSERT_TRUE(nav.setPosition(cut, {8, 0, 0}));
    EXPECT_FALSE(nav.hasPath(cut));
    // A leftover move would carry it up to 1.5 units in this step.
    nav.update(0.5f);
    EXPECT_LT(flatDistance(nav.position(cut), {8, 0, 0}), 0.01f);
}

TEST_F(NavWorldTest, PathsCrossTileBorders) {
    NavWorld::Settings small;
    // The long floor runs from x -30 to 30 and the side arm up to z = 30, so with tiles of 10 the
    // route crosses borders in both directions.
    small.tileSize = 10;
    build({{{0, -0.5f, 0}, {60, 1, 8}}, {{25, -0.5f, 15}, {8, 1, 30}}}, small);
    const NavWorld::AgentId id = nav.addAgent({-28, 0, 0}, 10, 0.4f);
    ASSERT_TRUE(nav.setDestination(id, {25, 0, 28}));
    walk(id, 20);
    EXPECT_TRUE(nav.arrived(id));
    EXPECT_LT(flatDistance(nav.position(id), {25, 0, 28}), 0.15f);
}

TEST_F(NavWorldTest, HundredAgentsShareThePlane) {
    build(kPlane);
    // The fixed seed repeats the same starts and goals on every run. Staying within 18 keeps them
    // clear of the rim at about 19.6, so each one is on the mesh.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-18, 18);
    std::vector<NavWorld::AgentId> ids;
    for (int i = 0; i < 100; ++i) {
        const NavWorld::AgentId id = nav.addAgent({coord(rng), 0, coord(rng)}, i % 10 == 0 ? 10.f : 3.f);
        ASSERT_NE(id, -1);
        ASSERT_TRUE(nav.setDestination(id, {coord(rng), 0, coord(rng)}));
        ids.push_back(id);
    }
    // 30 seconds in all. The longest diagonal, about 51 units, takes a walker at speed 3 some 17
    // seconds, which leaves time for going round others.
    for (int frame = 0; frame < 600; ++frame) nav.update(0.05f);
    int arrived = 0;
    for (NavWorld::AgentId id : ids) {
        const glm::vec3 p = nav.position(id);
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_LE(std::abs(p.x), 20.f);
        EXPECT_LE(std::abs(p.z), 20.f);
        EXPECT_NEAR(p.y, 0, 0.25f);
        arrived += nav.arrived(id) ? 1 : 0;
    }
    // Random goals can fall close together, where one standing agent blocks another, so up to ten
    // may still be on their way.
    EXPECT_GE(arrived, 90);
}

}  // namespace
