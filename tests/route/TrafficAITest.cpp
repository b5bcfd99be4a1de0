#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSurface.h"
#include "route/TrafficAI.h"
#include "route/TrafficStop.h"
#include "route/TyresMove.h"
#include "tests/route/TrafficScene.h"

using namespace traffic_scene;

namespace {

// A square loop of four waypoints, 40 a side, on a one-lane road round it: a car cannot steer
// round another there, as on the game's roads.
const vec3 kWaypoints[4] = {{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}};

Json loop() {
    Json points = Json::array();
    for (int i = 0; i < 4; ++i)
        points.push_back(object("W" + std::to_string(i), {{"position", {kWaypoints[i].x, 0, kWaypoints[i].z}}}));
    return object("Loop", {{"children", points}});
}

Json car(const std::string& name, vec3 at, bool forward = true, Json fields = Json::object(), float yaw = 90) {
    Json ai = {{"path", "/Loop"}, {"path_forward", forward}};
    Json ov = {{"components", {{"TrafficAI", ai}}}};
    if (!fields.empty()) ov["components"]["NavMeshAgent"] = fields;
    return {{"prefab", "ai_car"},
            {"name", name},
            {"position", {at.x, at.y, at.z}},
            {"rotation", {0, yaw, 0}},
            {"overrides", {{"", ov}}}};
}

std::string world(const Json& extra) {
    auto lane = [](const std::string& name, vec3 centre, vec3 size) {
        return object(name,
                      {{"position", {centre.x, centre.y, centre.z}},
                       {"components", Json::array({{{"type", "NavSurface"}, {"size", {size.x, size.y, size.z}}}})}});
    };
    Json objects = {lane("South", {20, -0.5f, 0}, {44, 1, 4}), lane("East", {40, -0.5f, 20}, {4, 1, 44}),
                    lane("North", {20, -0.5f, 40}, {44, 1, 4}), lane("West", {0, -0.5f, 20}, {4, 1, 44}), loop()};
    for (auto& o : extra) objects.push_back(o);
    return route_scene::sceneText(objects);
}

int waypointAt(vec3 p) {
    for (int i = 0; i < 4; ++i)
        if (glm::distance(p, kWaypoints[i]) < 0.01f) return i;
    return -1;
}

struct TrafficRig {
    Harness h;
    explicit TrafficRig(const Json& objects) {
        EXPECT_TRUE(h.load(world(objects)));
        h.frames(1);
        EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
    }
    NavMeshAgent& agent(const std::string& car) { return h.comp<NavMeshAgent>("/" + car); }
    TrafficAI& ai(const std::string& car) { return h.comp<TrafficAI>("/" + car); }
    int heading(const std::string& car) { return waypointAt(agent(car).destination()); }
    vec3 at(const std::string& car) { return h.obj("/" + car).position(); }
};

TEST(TrafficAITest, HeadsForTheWaypointAfterTheNearestInDrivingOrder) {
    struct Case {
        vec3 at;
        bool forward;
        int heads;  // waypoint by child index
    };
    const Case cases[] = {
        {{1, 0, 1}, true, 1},   {{39, 0, 2}, true, 2}, {{39, 0, 38}, true, 3},
        {{1, 0, 39}, true, 0},  {{1, 0, 1}, false, 3}, {{39, 0, 2}, false, 0},
        {{1, 0, 39}, false, 2}, {{20, 0, 0}, true, 1},  // a tie: the earlier of W0 and W1 in driving order is W0
        {{20, 0, 0}, false, 0},                         // reversed the earlier is W1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z << (c.forward ? " forward" : " reversed"));
        TrafficRig r(Json::array({car("Car", c.at, c.forward)}));
        EXPECT_EQ(r.heading("Car"), c.heads);
        EXPECT_TRUE(r.agent("Car").onNavMesh());
    }
}

TEST(TrafficAITest, DrivesTheLoopRoundInEitherOrder) {
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "reversed");
        TrafficRig r(Json::array({car("Car", {1, 0, 1}, forward)}));
        std::vector<int> visited{r.heading("Car")};
        for (int frame = 0; frame < 60 * 22 && visited.size() < 6; ++frame) {
            r.h.frames(1);
            if (r.heading("Car") != visited.back()) {
                // It moves on only once it is within 3 units of the waypoint it had.
                EXPECT_LT(glm::distance(r.at("Car"), kWaypoints[visited.back()]), TrafficAI::kReachedDistance + 0.5f);
                visited.push_back(r.heading("Car"));
            }
        }
        const std::vector<int> expected =
            forward ? std::vector<int>{1, 2, 3, 0, 1, 2} : std::vector<int>{3, 2, 1, 0, 3, 2};
        EXPECT_EQ(visited, expected);
    }
}

TEST(TrafficAITest, CarsQueueBehindEachOtherAndDriveOnAtTen) {
    Json block = object("Block", {{"tag", "Traffic"},
                                  {"position", {31, 0.75, 0}},
                                  {"components", Json::array({{{"type", "BoxCollider"}, {"size", {3, 2, 4}}}})}});
    Json second = block;  // a second contact in the first car's sensor
    second["name"] = "Block2";
    TrafficRig r(
        Json::array({car("Ahead", {20, 0, 0}), car("Behind", {6, 0, 0}, true, {{"speed", 6}}), block, second}));
    r.h.seconds(4);
    EXPECT_EQ(r.agent("Ahead").getSpeed(), 0.f);
    EXPECT_EQ(r.agent("Behind").getSpeed(), 0.f);
    const vec3 ahead = r.at("Ahead"), behind = r.at("Behind");
    EXPECT_GT(behind.x, 12.f);           // it drove up to the queue
    EXPECT_LT(behind.x, ahead.x - 4.f);  // and stopped behind the first car's body
    GameObject& wheel = r.h.obj("/Behind/Wheels/FrontLeft");
    const quat still = wheel.localRotation();
    r.h.seconds(1);
    EXPECT_LT(glm::distance(r.at("Ahead"), ahead), 0.1f);
    EXPECT_LT(glm::distance(r.at("Behind"), behind), 0.1f);
    EXPECT_EQ(wheel.localRotation(), still);  // a halted car shows still wheels

    r.h.obj("/Block").setActive(false);
    r.h.frames(1);
    EXPECT_EQ(r.agent("Ahead").getSpeed(), TrafficStop::kDriveOnSpeed);  // the first to leave releases it
    r.h.obj("/Block2").setActive(false);
    r.h.seconds(2);
    EXPECT_EQ(r.agent("Behind").getSpeed(), 10.f);  // not the 6 it was authored with
    EXPECT_GT(r.at("Ahead").x, ahead.x + 5);
    EXPECT_GT(r.at("Behind").x, behind.x + 5);
    const quat turning = wheel.localRotation();
    r.h.frames(1);
    EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(turning) * wheel.localRotation())), TyresMove::kDegreesPerFrame,
                1e-3f);
}

// A straight road as wide as a town road: room to pass, yet the car behind keeps its lane.
TEST(TrafficAITest, OnAWideRoadTheCarBehindQueuesInItsLaneInsteadOfSwerving) {
    Json road = object("Road", {{"position", {30, -0.5f, 0}},
                                {"components", Json::array({{{"type", "NavSurface"}, {"size", {80, 1, 14}}}})}});
    Json line = object(
        "Line", {{"children", {object("A", {{"position", {-5, 0, 0}}}), object("B", {{"position", {65, 0, 0}}})}}});
    Json block = object("Block", {{"tag", "Traffic"},
                                  {"position", {31, 0.75, 0}},
                                  {"components", Json::array({{{"type", "BoxCollider"}, {"size", {3, 2, 4}}}})}});
    auto onLine = [](const std::string& name, float x) {
        Json c = car(name, {x, 0, 0});
        c["overrides"][""]["components"]["TrafficAI"]["path"] = "/Line";
        return c;
    };
    Harness h;
    ASSERT_TRUE(h.load(route_scene::sceneText({road, line, block, onLine("Ahead", 20), onLine("Behind", 4)})));
    h.seconds(4);
    const vec3 ahead = h.obj("/Ahead").position(), behind = h.obj("/Behind").position();
    EXPECT_EQ(h.comp<NavMeshAgent>("/Behind").getSpeed(), 0.f);
    EXPECT_NEAR(behind.z, 0.f, 0.2f);     // still in line
    EXPECT_LT(behind.x, ahead.x - 3.9f);  // nose to tail, not alongside
    EXPECT_GT(behind.x, ahead.x - 8.f);
}

TEST(TrafficAITest, OutsideItsActivityZoneACarFinishesItsLegAndChoosesNoMore) {
    Json zone = object("Zone", {{"position", {10, 1, 0}},
                                {"components", Json::array({trigger({30, 4, 10}), {{"type", "TrafficProblem"}}})}});
    TrafficRig r(Json::array({car("Car", {2, 0, 0}), zone}));
    EXPECT_EQ(r.heading("Car"), 1);
    r.h.seconds(8);
    EXPECT_FALSE(r.ai("Car").enabled());
    EXPECT_FALSE(r.h.comp<TyresMove>("/Car").enabled());
    EXPECT_LT(glm::distance(r.at("Car"), kWaypoints[1]), 1.f);  // the leg it had is driven to its end
    EXPECT_EQ(r.heading("Car"), 1);
    EXPECT_EQ(r.ai("Car").index, 1);
    r.h.seconds(2);
    EXPECT_LT(glm::distance(r.at("Car"), kWaypoints[1]), 1.f);

    r.h.obj("/Zone").setPosition(kWaypoints[1]);  // an activity zone where it stands
    r.h.frames(3);
    EXPECT_TRUE(r.ai("Car").enabled());
    EXPECT_TRUE(r.h.comp<TyresMove>("/Car").enabled());
    EXPECT_EQ(r.heading("Car"), 2);
    r.h.seconds(6);  // out of that zone again: the new leg is driven, and no further one chosen
    EXPECT_FALSE(r.ai("Car").enabled());
    EXPECT_LT(glm::distance(r.at("Car"), kWaypoints[2]), 1.f);
    EXPECT_EQ(r.heading("Car"), 2);
}

}  // namespace
