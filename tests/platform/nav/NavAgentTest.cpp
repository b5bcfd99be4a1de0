#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSurface.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/nav/SceneNavigation.h"
#include "platform/scene/Registry.h"
#include "tests/support/Harness.h"

namespace {

// Sends its own agent to a goal from start, as a passenger script does before the mesh exists.
class GoThere : public Component {
public:
    Ref<GameObject> goal;
    bool accepted = false;
    void start() override {
        if (auto* a = gameObject().getComponent<NavMeshAgent>(); a && goal)
            accepted = a->setDestination(goal->position());
    }
};
void registerNavTestTypes(Registry& r) { r.add<GoThere>("GoThere").field("goal", &GoThere::goal); }

float flat(vec3 a, vec3 b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }

// A 40 x 40 square with its top at y = 0, and a second square east of it beyond a 4 m gap,
// joined by a footbridge when asked. Surfaces are boxes on scene objects.
std::string world(const std::string& agents, bool bridge = true, const std::string& extra = "") {
    std::string objects = R"(
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "NavSurface", "size": [40, 1, 40]}]},
      {"name": "Far", "position": [34, -0.5, 0], "scale": [2, 1, 1],
       "components": [{"type": "NavSurface", "size": [12, 1, 20]}]},
      {"name": "Goal", "position": [12, 0, 10]},
      {"name": "FarGoal", "position": [36, 0, 5]})";
    if (bridge)
        objects += R"(,
      {"name": "Bridge", "position": [22, -0.5, 0], "components": [{"type": "NavSurface", "size": [6, 1, 2]}]})";
    return R"({"scene": "walkway", "objects": [)" + objects + extra + (agents.empty() ? "" : ",") + agents + "]}";
}

std::string agent(const std::string& name, vec3 at, const std::string& fields = "", const std::string& more = "",
                  const std::string& objectKeys = "") {
    return R"({"name": ")" + name + R"(", )" + objectKeys + R"("position": [)" + std::to_string(at.x) + "," +
           std::to_string(at.y) + "," + std::to_string(at.z) + R"(], "components": [{"type": "NavMeshAgent")" +
           (fields.empty() ? "" : ", " + fields) + "}" + more + "]}";
}

// A walkable box on its own object, shown or hidden as authored.
std::string surface(const std::string& name, vec3 at, vec3 size, bool active = true) {
    auto v = [](vec3 p) {
        return "[" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "]";
    };
    return R"(, {"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") + R"(, "position": )" + v(at) +
           R"(, "components": [{"type": "NavSurface", "size": )" + v(size) + "}]}";
}

class NavAgentTest : public ::testing::Test {
protected:
    NavMeshAgent& walker(const std::string& path = "/Walker") { return h.comp<NavMeshAgent>(path); }
    // Frames until the agent arrives or the time is up; returns the seconds taken.
    float walk(NavMeshAgent& a, float limit) {
        float t = 0;
        while (t < limit && !a.arrived()) {
            h.frames(1);
            t += Harness::kFrame;
        }
        return t;
    }
    Harness h{registerNavTestTypes};
};

}  // namespace

TEST_F(NavAgentTest, AgentInALoadedSceneWalksOverTheMeshToItsGoalAndArrives) {
    ASSERT_TRUE(
        h.load(world(agent("Walker", {-15, 0, -15}, R"("speed": 2.5)", R"(, {"type": "GoThere", "goal": "/Goal"})"))));
    EXPECT_TRUE(h.scene().system<SceneNavigation>().world().ready());
    GameObject& w = h.obj("/Walker");
    const vec3 goal = h.obj("/Goal").position();

    h.frames(1);  // start hands the destination over; the agent joins the crowd
    EXPECT_TRUE(h.comp<GoThere>("/Walker").accepted);
    EXPECT_TRUE(walker().onNavMesh());
    EXPECT_TRUE(walker().hasDestination());
    EXPECT_GT(walker().remainingDistance(), flat({-15, 0, -15}, goal) - 0.5f);

    vec3 prev = w.position();
    float longest = 0;
    int moved = 0, frames = 0;
    while (!walker().arrived() && frames < 60 * 30) {
        h.frames(1);
        ++frames;
        const vec3 p = w.position();
        // Written back every frame, on the ground, never faster than its speed allows.
        if (flat(p, prev) > 1e-4f) ++moved;
        if (!walker().arrived()) longest = std::max(longest, flat(p, prev));  // the last step lands on the spot
        EXPECT_NEAR(p.y, 0, 0.3f);
        EXPECT_LE(std::abs(p.x), 20.f);
        EXPECT_LE(std::abs(p.z), 20.f);
        prev = p;
    }
    ASSERT_TRUE(walker().arrived()) << "still " << walker().remainingDistance() << " to go";
    EXPECT_LT(flat(w.position(), goal), 0.15f);
    EXPECT_GE(moved, frames - 2);
    EXPECT_LE(longest, 2.5f * Harness::kFrame * 1.05f);
    // About the straight distance at its speed: it walked, it did not jump.
    EXPECT_GT(static_cast<float>(frames) * Harness::kFrame, flat({-15, 0, -15}, goal) / 2.5f * 0.95f);
    EXPECT_FLOAT_EQ(walker().remainingDistance(), 0);

    // It faced the way it walked, and stands still once there.
    const vec3 heading = glm::normalize(vec3(goal.x + 15, 0, goal.z + 15));
    EXPECT_GT(glm::dot(w.forward(), heading), 0.9f);
    const vec3 there = w.position();
    h.seconds(1);
    EXPECT_LT(flat(w.position(), there), 1e-3f);
}

TEST_F(NavAgentTest, MeshComesFromTheScenesActiveSurfaces) {
    // With the footbridge: the far square is reached, only over the bridge.
    ASSERT_TRUE(h.load(world(agent("Walker", {10, 0, 0}, R"("speed": 4)"))));
    h.frames(1);
    const vec3 farGoal = h.obj("/FarGoal").position();
    ASSERT_TRUE(walker().setDestination(farGoal));
    float t = 0;
    while (t < 20 && !walker().arrived()) {
        h.frames(1);
        t += Harness::kFrame;
        const vec3 p = h.obj("/Walker").position();
        if (p.x > 20.3f && p.x < 21.7f) {
            ASSERT_LE(std::abs(p.z), 1.f) << "over the gap at x " << p.x;
        }
    }
    EXPECT_TRUE(walker().arrived());
    EXPECT_LT(flat(h.obj("/Walker").position(), farGoal), 0.15f);

    // Without it the far square is out of reach: refused, and the agent stays where it was.
    struct Case {
        const char* name;
        bool bridge;
        std::string extra;
    };
    const Case cases[] = {
        {"no bridge", false, ""},
        {"hidden bridge", false,
         R"(, {"name": "Bridge", "active": false, "position": [22, -0.5, 0], "components": [{"type": "NavSurface", "size": [6, 1, 2]}]})"},
        {"disabled bridge", false,
         R"(, {"name": "Bridge", "position": [22, -0.5, 0], "components": [{"type": "NavSurface", "enabled": false, "size": [6, 1, 2]}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness local;
        ASSERT_TRUE(local.load(world(agent("Walker", {10, 0, 0}, R"("speed": 4)"), c.bridge, c.extra)));
        auto& a = local.comp<NavMeshAgent>("/Walker");
        local.frames(1);
        ASSERT_TRUE(a.onNavMesh());
        EXPECT_FALSE(a.setDestination(farGoal));
        EXPECT_TRUE(a.setDestination({0, 0, 10}));  // its own square is fine
        local.seconds(1.5);
        EXPECT_GT(flat(local.obj("/Walker").position(), {10, 0, 0}), 3.f);
        EXPECT_FALSE(a.setDestination(farGoal));
        EXPECT_FLOAT_EQ(a.destination().z, 10);  // a refused goal does not replace the current one
        EXPECT_TRUE(local.errorLines().empty());
    }
}

TEST_F(NavAgentTest, SpeedIsReadAndSetAndTheAgentWalksAtIt) {
    ASSERT_TRUE(h.load(world(agent("Walker", {-15, 0, 0}, R"("speed": 1.5, "radius": 0.3, "acceleration": 50)"))));
    auto& a = walker();
    EXPECT_EQ(a.getSpeed(), 1.5f);
    EXPECT_EQ(a.radius, 0.3f);
    EXPECT_EQ(a.acceleration, 50);
    h.frames(1);
    ASSERT_TRUE(a.setDestination({15, 0, 0}));

    struct Case {
        float set, read, pace;
    };
    const Case cases[] = {{1.5f, 1.5f, 1.5f}, {4, 4, 4}, {0, 0, 0}, {-3, 0, 0}, {2, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        a.setSpeed(c.set);
        EXPECT_EQ(a.getSpeed(), c.read);
        h.seconds(0.5);  // up to speed
        const float x0 = h.obj("/Walker").position().x;
        h.seconds(1);
        EXPECT_NEAR(h.obj("/Walker").position().x - x0, c.pace, 0.1f);
    }
    // The authored field set directly counts as well.
    a.speed = 3;
    h.seconds(0.5);
    const float x0 = h.obj("/Walker").position().x;
    h.seconds(1);
    EXPECT_NEAR(h.obj("/Walker").position().x - x0, 3, 0.1f);
    a.setSpeed(NAN);
    EXPECT_EQ(a.getSpeed(), 3);
}

TEST_F(NavAgentTest, PausedHiddenOrMovedAgentsBehaveAsTheirObjects) {
    ASSERT_TRUE(h.load(world(agent("Walker", {-15, 0, 0}, R"("speed": 3)"))));
    auto& a = walker();
    GameObject& w = h.obj("/Walker");
    a.setDestination({15, 0, 0});  // before joining: handed over on the first frame
    h.seconds(1);
    const float walked = w.position().x + 15;
    EXPECT_GT(walked, 2.f);

    // Paused: nobody walks.
    h.engine().setTimeScale(0);
    vec3 here = w.position();
    h.seconds(1);
    EXPECT_EQ(w.position(), here);
    h.engine().setTimeScale(1);

    // Hidden: out of the crowd; shown again it goes on to the same goal from where it is.
    w.setActive(false);
    EXPECT_FALSE(a.onNavMesh());
    EXPECT_EQ(h.scene().system<SceneNavigation>().world().agentCount(), 0);
    h.seconds(1);
    w.setActive(true);
    h.frames(1);
    EXPECT_TRUE(a.onNavMesh());
    EXPECT_NEAR(w.position().x, here.x, 0.2f);

    // Put somewhere by code: it carries on from there.
    w.setPosition({0, 0, -10});
    h.frames(1);
    EXPECT_LT(flat(w.position(), {0, 0, -10}), 0.2f);
    walk(a, 20);
    EXPECT_TRUE(a.arrived());
    EXPECT_LT(flat(w.position(), {15, 0, 0}), 0.15f);

    // Stopped: stands and forgets the goal.
    a.setDestination({-15, 0, 0});
    h.seconds(0.5);
    a.stop();
    h.seconds(0.5);  // it slows down as a walker does
    here = w.position();
    h.seconds(1);
    EXPECT_LT(flat(w.position(), here), 0.05f);
    EXPECT_FALSE(a.hasDestination());

    // Destroyed: it leaves the crowd at the end of the frame.
    h.scene().destroy(w);
    h.frames(1);
    EXPECT_EQ(h.scene().system<SceneNavigation>().world().agentCount(), 0);
}

TEST_F(NavAgentTest, TenPassengersWalkToOneDoorTogether) {
    std::string crowd;
    for (int i = 0; i < 10; ++i) {
        if (i) crowd += ",";
        crowd += agent("P" + std::to_string(i),
                       {-6 + 1.2f * static_cast<float>(i % 5), 0, -8 - 1.2f * static_cast<float>(i / 5)},
                       R"("speed": 2)", R"(, {"type": "GoThere", "goal": "/Goal"})");
    }
    ASSERT_TRUE(h.load(world(crowd)));
    const vec3 door = h.obj("/Goal").position();
    h.seconds(20);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const vec3 p = h.obj("/P" + std::to_string(i)).position();
        // They cannot all stand on the spot, but each gets to the door.
        EXPECT_LT(flat(p, door), 2.5f);
    }
    EXPECT_EQ(h.scene().system<SceneNavigation>().world().agentCount(), 10);
}

TEST_F(NavAgentTest, SceneWithoutUsableGroundLeavesAgentsStanding) {
    struct Case {
        const char* name;
        std::string json;
        const char* error;  // empty: no error expected
    };
    const Case cases[] = {
        {"no surfaces", R"({"objects": [)" + agent("Walker", {1, 0, 1}) + "]}", ""},
        {"flat surface",
         R"({"scene": "flat", "objects": [{"name": "G", "components": [{"type": "NavSurface", "size": [0, 1, 0]}]},)" +
             agent("Walker", {1, 0, 1}) + "]}",
         "Navigation mesh of scene 'flat' was not built: "},
        {"too small for an agent",
         R"({"scene": "tiny", "objects": [{"name": "G", "components": [{"type": "NavSurface", "size": [0.5, 1, 0.5]}]},)" +
             agent("Walker", {1, 0, 1}) + "]}",
         "Navigation mesh of scene 'tiny' was not built: "},
        {"agent off the mesh", world(agent("Walker", {100, 0, 100})), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness local;
        ASSERT_TRUE(local.load(c.json));
        auto& a = local.comp<NavMeshAgent>("/Walker");
        const vec3 start = local.obj("/Walker").position();
        EXPECT_TRUE(a.setDestination({5, 0, 5}));  // kept for when it can join
        local.seconds(1);
        EXPECT_FALSE(a.onNavMesh());
        EXPECT_FALSE(a.arrived());
        EXPECT_EQ(local.obj("/Walker").position(), start);
        if (*c.error) {
            ASSERT_EQ(local.errorLines().size(), 1u);
            EXPECT_EQ(local.errorLines()[0].rfind(c.error, 0), 0u) << local.errorLines()[0];
        } else {
            EXPECT_TRUE(local.errorLines().empty());
        }
    }

    Harness bad;
    EXPECT_FALSE(bad.engine().scenes().loadFromText(
        R"({"objects": [{"name": "G", "components": [{"type": "NavSurface", "size": [1, 2]}]}]})", "fixture.json", 5));
    EXPECT_TRUE(bad.engine().log().contains("NavSurface.size: expected a list of 3 numbers"));
}

TEST_F(NavAgentTest, AgentKeptAcrossASceneLoadJoinsTheNewScenesCrowd) {
    ASSERT_TRUE(h.load(R"({"objects": [
        {"name": "Old", "position": [100, -0.5, 0], "components": [{"type": "NavSurface", "size": [20, 1, 20]}]},
        {"name": "Keeper", "persistent": true, "position": [100, 0, 0],
         "components": [{"type": "NavMeshAgent", "speed": 3}]}]})"));
    h.frames(1);
    ASSERT_TRUE(h.comp<NavMeshAgent>("/Keeper").onNavMesh());

    ASSERT_TRUE(h.load(world("")));
    auto& a = h.comp<NavMeshAgent>("/Keeper");
    EXPECT_FALSE(a.onNavMesh());  // the old crowd went with the old scene
    h.obj("/Keeper").setPosition({0, 0, 0});
    h.frames(1);
    ASSERT_TRUE(a.onNavMesh());
    EXPECT_EQ(h.scene().system<SceneNavigation>().world().agentCount(), 1);
    ASSERT_TRUE(a.setDestination({10, 0, 5}));
    walk(a, 10);
    EXPECT_TRUE(a.arrived());
    EXPECT_LT(flat(h.obj("/Keeper").position(), {10, 0, 5}), 0.15f);
}

TEST_F(NavAgentTest, SurfacesShownOrHiddenAfterLoadChangeTheMeshBeforeTheNextStep) {
    // The bridge is authored hidden, as a layout the level script shows at start.
    ASSERT_TRUE(h.load(world(agent("Walker", {10, 0, 0}, R"("speed": 4)"), false,
                             surface("Bridge", {22, -0.5f, 0}, {6, 1, 2}, false))));
    NavWorld& nav = h.scene().system<SceneNavigation>().world();
    auto& a = walker();
    const vec3 farGoal = h.obj("/FarGoal").position();
    h.frames(1);
    ASSERT_TRUE(a.onNavMesh());
    EXPECT_EQ(nav.buildCount(), 1);  // the load built it; the surfaces enabled then ask for nothing more
    EXPECT_FALSE(a.setDestination(farGoal));

    // Shown: walkable from the next step on.
    h.obj("/Bridge").setActive(true);
    EXPECT_EQ(nav.buildCount(), 1);
    h.frames(1);
    EXPECT_EQ(nav.buildCount(), 2);
    ASSERT_TRUE(a.onNavMesh());
    ASSERT_TRUE(a.setDestination(farGoal));
    walk(a, 20);
    ASSERT_TRUE(a.arrived());
    EXPECT_LT(flat(h.obj("/Walker").position(), farGoal), 0.15f);

    // Disabled: the way back is gone; the agent stays on its own square.
    h.comp<NavSurface>("/Bridge").setEnabled(false);
    h.frames(1);
    EXPECT_EQ(nav.buildCount(), 3);
    ASSERT_TRUE(a.onNavMesh());
    EXPECT_FALSE(a.setDestination({0, 0, 10}));
    EXPECT_LT(flat(h.obj("/Walker").position(), farGoal), 0.15f);

    // The ground under it hidden: it stands where it is, keeping its goal, and walks on once shown.
    ASSERT_TRUE(a.setDestination({38, 0, -5}));
    h.obj("/Far").setActive(false);
    h.seconds(1);
    EXPECT_FALSE(a.onNavMesh());
    EXPECT_LT(flat(h.obj("/Walker").position(), farGoal), 0.15f);
    h.obj("/Far").setActive(true);
    walk(a, 10);
    EXPECT_TRUE(a.arrived());
    EXPECT_LT(flat(h.obj("/Walker").position(), {38, 0, -5}), 0.15f);

    // Only ground too small to walk left: said once, and the old mesh does not stay walkable.
    EXPECT_TRUE(h.errorLines().empty());
    const vec3 at = h.obj("/Walker").position();
    h.scene().createObject("Tiny").addComponent<NavSurface>().size = {0.5f, 1, 0.5f};
    for (const char* name : {"/Ground", "/Far"}) h.obj(name).setActive(false);
    h.seconds(1);
    EXPECT_FALSE(nav.ready());
    EXPECT_FALSE(a.onNavMesh());
    ASSERT_EQ(h.errorLines().size(), 1u);
    EXPECT_EQ(h.errorLines()[0].rfind("Navigation mesh of scene 'walkway' was not built: ", 0), 0u);
    // No surface at all: no mesh, and nothing to complain about.
    h.scene().destroy(h.obj("/Tiny"));
    h.seconds(1);
    EXPECT_FALSE(nav.ready());
    EXPECT_EQ(h.errorLines().size(), 1u);
    EXPECT_EQ(h.obj("/Walker").position(), at);
}

TEST_F(NavAgentTest, AgentsWalkOnThroughARebuildWithTheirDestinationsAndSpeeds) {
    ASSERT_TRUE(h.load(world(agent("Walker", {-15, 0, 0}, R"("speed": 3)") + "," +
                                 agent("Halted", {0, 0, 10}, R"("speed": 3)") + "," + agent("Stood", {0, 0, -10}),
                             true, surface("Spare", {0, -0.5f, 60}, {10, 1, 10}, false))));
    auto& a = walker();
    auto& halted = walker("/Halted");
    auto& stood = walker("/Stood");
    h.frames(1);
    ASSERT_TRUE(a.setDestination({15, 0, 0}));
    a.setSpeed(2);
    ASSERT_TRUE(halted.setDestination({15, 0, 10}));
    halted.setSpeed(0);
    ASSERT_TRUE(stood.setDestination({10, 0, -10}));
    h.seconds(1);
    stood.stop();
    h.seconds(1);
    const vec3 haltedAt = h.obj("/Halted").position(), stoodAt = h.obj("/Stood").position();

    // Shown and hidden again in one frame: still one rebuild, and the walk goes on from where it was.
    const int before = h.scene().system<SceneNavigation>().world().buildCount();
    h.obj("/Spare").setActive(true);
    h.obj("/Bridge").setActive(false);
    h.obj("/Bridge").setActive(true);
    vec3 prev = h.obj("/Walker").position();
    for (int i = 0; i < 60; ++i) {
        h.frames(1);
        const vec3 p = h.obj("/Walker").position();
        EXPECT_LE(flat(p, prev), 2 * Harness::kFrame * 1.05f);  // no jump back to a start
        EXPECT_GT(p.x, prev.x - 1e-3f);
        prev = p;
    }
    EXPECT_EQ(h.scene().system<SceneNavigation>().world().buildCount(), before + 1);
    ASSERT_TRUE(a.onNavMesh());
    EXPECT_TRUE(a.hasDestination());
    EXPECT_EQ(a.destination(), vec3(15, 0, 0));
    const float x0 = h.obj("/Walker").position().x;
    h.seconds(1);
    EXPECT_NEAR(h.obj("/Walker").position().x - x0, 2, 0.1f);  // at the speed it was given, not the authored one
    walk(a, 20);
    EXPECT_TRUE(a.arrived());
    EXPECT_LT(flat(h.obj("/Walker").position(), {15, 0, 0}), 0.15f);

    // A halted agent stays halted with its goal, a stopped one stays put without one.
    EXPECT_LT(flat(h.obj("/Halted").position(), haltedAt), 0.05f);
    EXPECT_LT(flat(h.obj("/Stood").position(), stoodAt), 0.05f);
    EXPECT_FALSE(stood.hasDestination());
    halted.setSpeed(3);
    walk(halted, 20);
    EXPECT_TRUE(halted.arrived());
    EXPECT_LT(flat(h.obj("/Halted").position(), {15, 0, 10}), 0.15f);
    EXPECT_EQ(h.scene().system<SceneNavigation>().world().agentCount(), 3);
}

TEST_F(NavAgentTest, HundredSurfacesShownInOneFrameCostOneRebuild) {
    // A road of 100 tiles east of the ground, each on its own hidden object.
    std::string road;
    for (int i = 0; i < 100; ++i)
        road += surface("Tile" + std::to_string(i), {21 + 2 * static_cast<float>(i), -0.5f, 0}, {2, 1, 4}, false);
    ASSERT_TRUE(h.load(world(agent("Walker", {10, 0, 0}, R"("speed": 8)"), false, road)));
    NavWorld& nav = h.scene().system<SceneNavigation>().world();
    auto& a = walker();
    h.frames(1);
    ASSERT_EQ(nav.buildCount(), 1);
    EXPECT_FALSE(a.setDestination({200, 0, 0}));

    for (int i = 0; i < 100; ++i) h.obj("/Tile" + std::to_string(i)).setActive(true);
    h.frames(1);
    EXPECT_EQ(nav.buildCount(), 2);
    ASSERT_TRUE(a.setDestination({200, 0, 0}));
    h.frames(10);
    EXPECT_EQ(nav.buildCount(), 2);

    for (int i = 0; i < 100; ++i) h.comp<NavSurface>("/Tile" + std::to_string(i)).setEnabled(false);
    h.frames(1);
    EXPECT_EQ(nav.buildCount(), 3);
    EXPECT_FALSE(a.setDestination({200, 0, 0}));
}

TEST_F(NavAgentTest, WithoutAvoidanceACarQueuesBehindAStoppedCarInItsLane) {
    struct Case {
        const char* fields;
        bool avoids;
    };
    for (const Case& c : {Case{R"("avoidance": false)", false}, Case{"", true}}) {
        SCOPED_TRACE(c.avoids ? "avoiding" : "not avoiding");
        Harness local;
        // The stopped car is halted the way its front sensor halts it: speed 0.
        ASSERT_TRUE(local.load(world(agent("Stopped", {5, 0, 0}, R"("speed": 0, "radius": 1)") + "," +
                                     agent("Car", {-15, 0, 0},
                                           std::string(R"("speed": 6, "radius": 1, "acceleration": 20)") +
                                               (*c.fields ? ", " : "") + c.fields))));
        auto& car = local.comp<NavMeshAgent>("/Car");
        EXPECT_EQ(car.avoidance, c.avoids);
        local.frames(1);
        ASSERT_TRUE(car.setDestination({18, 0, 0}));  // straight through the stopped car
        const vec3 stoppedAt = local.obj("/Stopped").position();
        float sideways = 0;
        for (int i = 0; i < 60 * 5; ++i) {
            if (i == 30) car.setSpeed(8);  // a new speed must not bring avoidance back
            const vec3 p = local.obj("/Car").position();
            // The car's own front sensor: halts within 4 units of the car ahead.
            if (flat(p, local.obj("/Stopped").position()) < 4) car.setSpeed(0);
            sideways = std::max(sideways, std::abs(p.z));
            local.frames(1);
        }
        const vec3 p = local.obj("/Car").position();
        if (c.avoids) {
            EXPECT_GT(sideways, 0.3f);  // it swerved out of the lane
        } else {
            EXPECT_LT(sideways, 0.05f);
            EXPECT_LT(p.x, stoppedAt.x - 2);  // queued behind, not past or beside it
            EXPECT_GT(p.x, stoppedAt.x - 4.5f);
            EXPECT_LT(flat(local.obj("/Stopped").position(), stoppedAt), 0.05f);
        }
    }
}

TEST_F(NavAgentTest, RotationIsTheObjectsOwnWhenSwitchedOffOrOnceStopped) {
    const quat north = glm::quatLookAtLH(kForward, kUp);
    // Switched off: walking east leaves the authored heading alone, and code may turn it.
    {
        Harness local;
        ASSERT_TRUE(local.load(world(agent("Walker", {-15, 0, 0}, R"("speed": 3, "updateRotation": false)", "",
                                           R"("rotation": [0, -90, 0], )"))));
        auto& a = local.comp<NavMeshAgent>("/Walker");
        GameObject& w = local.obj("/Walker");
        EXPECT_FALSE(a.updateRotation);
        const quat authored = w.rotation();
        local.frames(1);
        ASSERT_TRUE(a.setDestination({15, 0, 0}));
        local.seconds(2);
        EXPECT_GT(w.position().x, -10.f);
        EXPECT_GT(std::abs(glm::dot(w.rotation(), authored)), 0.9999f);
        w.setRotation(north);
        local.seconds(1);
        EXPECT_GT(std::abs(glm::dot(w.rotation(), north)), 0.9999f);
    }
    // On: it faces the way it walks; stopped, it no longer turns while it slows down.
    ASSERT_TRUE(h.load(world(agent("Walker", {-15, 0, 0}, R"("speed": 3)"))));
    auto& a = walker();
    GameObject& w = h.obj("/Walker");
    EXPECT_TRUE(a.updateRotation);
    h.frames(1);
    ASSERT_TRUE(a.setDestination({15, 0, 0}));
    h.seconds(2);
    EXPECT_GT(glm::dot(w.forward(), kRight), 0.99f);
    a.stop();
    w.setRotation(north);  // say, turned to face the bus
    const vec3 stoppedAt = w.position();
    h.seconds(1);
    EXPECT_GT(flat(w.position(), stoppedAt), 0.1f);  // it did slow down over some distance
    EXPECT_GT(std::abs(glm::dot(w.rotation(), north)), 0.9999f);
    // Sent on again, it turns once more.
    ASSERT_TRUE(a.setDestination({-15, 0, 0}));
    h.seconds(1);
    EXPECT_GT(glm::dot(w.forward(), -kRight), 0.99f);
}
