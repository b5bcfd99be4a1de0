// The gameplay scene as shipped, layout 0: the junction, its cars and the crossing on the way
// between the stations, the garage buses and the weather, on the real content.
#include <gtest/gtest.h>

#include "support/GameStatics.h"
#include "support/Lamps.h"

#include <algorithm>
#include <string>
#include <vector>

#include "level/MotorController.h"
#include "level/VehicleControls.h"
#include "platform/media/Material.h"
#include "platform/media/MeshRenderer.h"
#include "platform/media/ParticleSystem.h"
#include "platform/media/RenderSettings.h"
#include "platform/media/VehicleCamera.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/services/ProgressStore.h"
#include "route/CrossFunctionality.h"
#include "route/CrossingSetting.h"
#include "route/SignalsHandling.h"
#include "route/TrafficAI.h"
#include "tests/support/Harness.h"

namespace {

constexpr int kGameplay = 5;
const char* const kTraffic = "/Level0/Traffic/";
// The junction where the route turns right, with the cars' loop round the block beside it.
const char* const kJunction = "Junction0/Junction";

class TrafficLayout : public ::testing::Test {
protected:
    void SetUp() override { resetGameStatics(); }
    void TearDown() override { resetGameStatics(); }

    // The real scene file by build index; its first frame starts the junction's clock.
    void load() {
        ASSERT_TRUE(h.loadBuild(kGameplay)) << (h.errorLines().empty() ? "" : h.errorLines().back());
        h.frames(1);
        ASSERT_TRUE(h.errorLines().empty()) << h.errorLines().front();
    }
    // Runs to `t` seconds after the first frame.
    void at(double t) { clock.at(t); }
    void frames(int n) { clock.frames(n); }
    std::string traffic(const std::string& rest) { return kTraffic + rest; }
    bool shown(const std::string& path) { return h.obj(path).activeInHierarchy(); }

    Harness h;
    Timeline clock{h};
};

// ---- the junction ---------------------------------------------------------------------------

class Junction : public TrafficLayout {
protected:
    SignalsHandling& junction() { return h.comp<SignalsHandling>(traffic(kJunction)); }
    Lamps lamps(int pole) {
        auto lamp = [&](int child) {
            GameObject* l =
                h.obj(traffic(kJunction) + "/Pole" + std::to_string(pole)).child(static_cast<size_t>(child));
            const MeshRenderer* r = l ? l->getComponent<MeshRenderer>() : nullptr;
            const auto& list = junction().signals_materials;
            for (size_t i = 0; r && i < list.size(); ++i)
                if (list[i].get() == r->material.get()) return static_cast<int>(i);
            return -1;
        };
        return {lamp(0), lamp(1), lamp(2)};
    }
    GameObject& stopLine(int pole) { return *h.obj(traffic(kJunction) + "/Pole" + std::to_string(pole)).child(3); }
    vec3 home(int pole) {
        return h.obj(traffic(kJunction) + "/Pole" + std::to_string(pole) + "/StopLineHome").position();
    }
    // The bus's body put somewhere; the contact is judged in the next physics steps.
    void bodyTo(vec3 p) {
        h.obj("/Bus/Body").setPosition(p);
        frames(3);
    }
    bool failedByViolation() {
        return shown("/Canvas/Dialogues/Failed") && shown("/Canvas/Dialogues/Failed/Reasons/Violation");
    }
};

TEST_F(Junction, PolesTakeGreenInTurnAfterASecondOfAmber) {
    load();
    ASSERT_EQ(junction().poles.size(), 4u);
    const Lamps green{GL, RD, AD}, red{GD, RL, AD}, amber{GD, RD, AL};
    struct Step {
        double t;
        Lamps p0, p1, p2, p3;
        bool carStop;  // pole 0's child 5, shown while another pole has green
    };
    const Step steps[] = {
        {0.5, {GD, RL, AL}, amber, red, red, false}, {1.05, red, green, red, red, true},
        {6.05, red, amber, amber, red, true},        {7.05, red, red, green, red, true},
        {10.05, red, red, amber, amber, true},       {11.05, red, red, red, green, true},
        {16.05, amber, red, red, amber, true},       {17.05, green, red, red, red, false},
        {22.05, amber, amber, red, red, false},      {23.05, red, green, red, red, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.t);
        at(s.t);
        EXPECT_EQ(lamps(0), s.p0);
        EXPECT_EQ(lamps(1), s.p1);
        EXPECT_EQ(lamps(2), s.p2);
        EXPECT_EQ(lamps(3), s.p3);
        EXPECT_EQ(h.obj(traffic(kJunction) + "/Pole0/CarStop").activeSelf(), s.carStop);
    }
    // The green pole's stop line is out of the road; the others are at home.
    at(24);
    EXPECT_GT(glm::distance(stopLine(1).position(), home(1)), 100.f);
    for (int p : {0, 2, 3}) EXPECT_LT(glm::distance(stopLine(p).position(), home(p)), 1e-3f) << p;
    at(28.05);  // amber: still away, so a bus that cannot stop any more clears it
    EXPECT_GT(glm::distance(stopLine(1).position(), home(1)), 100.f);
    at(29.05);  // red: put back
    EXPECT_LT(glm::distance(stopLine(1).position(), home(1)), 1e-3f);
    EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
}

// The route's own lane is pole 2's: its zone shows the indicator and, on the tutorial layout,
// starts the traffic-rules lesson; its stop line fails the level at red but not at green.
TEST_F(Junction, RouteLaneZoneAndStopLine) {
    load();
    at(0.5);
    bodyTo(h.obj(traffic(kJunction) + "/Approach2").position());
    EXPECT_TRUE(shown("/Canvas/Signal"));
    EXPECT_TRUE(shown("/Canvas/Tutorial/TrafficRules"));
    // Red from the moment the bus is in the zone, while poles 0 and 1 share the first amber.
    EXPECT_TRUE(shown("/Canvas/Signal/Red"));
    EXPECT_FALSE(shown("/Canvas/Signal/Amber"));
    EXPECT_FALSE(shown("/Canvas/Signal/Green"));
    at(1.05);  // pole 1 green: pole 2 red
    EXPECT_TRUE(shown("/Canvas/Signal/Red"));
    EXPECT_FALSE(shown("/Canvas/Signal/Green"));
    at(7.05);
    EXPECT_TRUE(shown("/Canvas/Signal/Green"));

    at(7.5);  // green: the stop line has left; where it stood is harmless
    bodyTo(home(2));
    EXPECT_FALSE(failedByViolation());
    at(9);
    EXPECT_FALSE(failedByViolation());

    at(11.05);  // red again, the line is back
    bodyTo({0, 0, 300});
    bodyTo(home(2));
    EXPECT_TRUE(failedByViolation());
    EXPECT_EQ(h.engine().timeScale(), 0.f);
}

// ---- AI cars --------------------------------------------------------------------------------

class Cars : public TrafficLayout {
protected:
    NavMeshAgent& agent(const std::string& car) { return h.comp<NavMeshAgent>(traffic("Junction0/" + car)); }
    vec3 pos(const std::string& car) { return h.obj(traffic("Junction0/" + car)).position(); }
    // Waypoint of the loop the car is driving to, -1 for none of them.
    int heading(const std::string& car) {
        GameObject& loop = h.obj(traffic("Junction0/Loop"));
        for (size_t i = 0; i < loop.childCount(); ++i)
            if (glm::distance(loop.child(i)->position(), agent(car).destination()) < 0.01f) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(Cars, QueueAtTheRedLightThenDriveTheirLoop) {
    load();
    for (const char* car : {"Car1", "Car2"}) {
        EXPECT_TRUE(agent(car).onNavMesh()) << car;
        EXPECT_EQ(heading(car), 0) << car << ": next after the nearest, W3";
    }
    // Down the arm towards the junction, which the bus crosses on its way.
    const vec3 way = h.obj(traffic("Junction0/Loop/W0")).position() - h.obj(traffic("Junction0/Loop/W3")).position();
    const vec3 down = glm::normalize(way);
    // Pole 0's red from 1 s: the first car halts at the block in its lane, the second behind it.
    at(8);
    EXPECT_EQ(agent("Car1").getSpeed(), 0.f);
    EXPECT_EQ(agent("Car2").getSpeed(), 0.f);
    const vec3 first = pos("Car1"), second = pos("Car2");
    const vec3 block = h.obj(traffic(kJunction) + "/Pole0/CarStop").position();
    const float short1 = glm::dot(block - first, down), short2 = glm::dot(first - second, down);
    EXPECT_GT(short1, 0.f) << "short of the block";
    EXPECT_LT(short1, 8.f);
    EXPECT_GT(short2, 4.f) << "behind the first car's body";
    EXPECT_LT(short2, 10.f);
    EXPECT_LT(glm::length(glm::cross(second - first, down)), 0.3f) << "in its lane";
    at(16);
    EXPECT_LT(glm::distance(pos("Car1"), first), 0.1f);
    EXPECT_LT(glm::distance(pos("Car2"), second), 0.1f);

    // Green from 17 s: both drive on at 10 and go round in waypoint order.
    std::vector<int> visited1{heading("Car1")}, visited2{heading("Car2")};
    float farthest = 0;  // a lap brings it back to the same red light
    for (int frame = 0; frame < 60 * 40; ++frame) {
        frames(1);
        if (heading("Car1") != visited1.back()) visited1.push_back(heading("Car1"));
        if (heading("Car2") != visited2.back()) visited2.push_back(heading("Car2"));
        farthest = std::max(farthest, glm::distance(pos("Car1"), first));
    }
    EXPECT_GT(farthest, 30.f);
    const std::vector<int> lap{0, 1, 2, 3, 0};
    ASSERT_GE(visited1.size(), lap.size());
    ASSERT_GE(visited2.size(), lap.size());
    EXPECT_EQ(std::vector<int>(visited1.begin(), visited1.begin() + 5), lap);
    EXPECT_EQ(std::vector<int>(visited2.begin(), visited2.begin() + 5), lap);
    EXPECT_TRUE(h.comp<TrafficAI>(traffic("Junction0/Car1")).enabled()) << "the loop lies in its activity zone";
    EXPECT_TRUE(h.comp<TrafficAI>(traffic("Junction0/Car2")).enabled());
    EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
}

// ---- the crossing ---------------------------------------------------------------------------

TEST_F(TrafficLayout, CrossingBusesCycleThroughThePoolOneAtATime) {
    load();
    auto& recycler = h.comp<CrossingSetting>(traffic("Crossing0/Crossing/Recycler"));
    const vec3 entry = h.obj(traffic("Crossing0/Crossing/Entry")).position();
    std::vector<int> order{recycler.count};
    for (int frame = 0; frame < 60 * 30 && order.size() < 7; ++frame) {
        frames(1);
        int visible = 0;
        for (int i = 0; i < 5; ++i)
            visible += h.obj(traffic("Crossing0/Crossing/Bus") + std::to_string(i)).activeSelf();
        ASSERT_EQ(visible, 1);
        if (recycler.count != order.back()) {
            order.push_back(recycler.count);
            GameObject& bus = h.obj(traffic("Crossing0/Crossing/Bus") + std::to_string(recycler.count));
            EXPECT_LT(glm::distance(bus.position(), entry), 0.5f);
            EXPECT_FALSE(bus.getComponent<CrossFunctionality>()->check);
        }
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));
    EXPECT_FALSE(shown("/Canvas/Dialogues/Failed")) << "the crossing lies away from the depot";
    EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
}

// ---- the garage bus and the weather ---------------------------------------------------------

Color rgb(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f, 1}; }

TEST_F(TrafficLayout, ChosenGarageBusWithItsPaint) {
    struct Case {
        const char* what;
        int bus;              // -1: "Bus" never written
        const char* upgrade;  // "BusUpgrade<bus>", nullptr for none
        const char* model;
        const char* paint;
        Color color;
        const char* side;
    };
    // The paint the garage pictures each bus in (blue bus 2, its cyan upgrade, white bus 4).
    const Case cases[] = {
        {"fresh installation", -1, nullptr, "/Bus", "/Materials/BusPaint", rgb(0xF2, 0xB7, 0x05), "bus_side_stock"},
        {"bus 0 upgraded", 0, "Upgraded", "/Bus", "/Materials/BusPaint", rgb(0xFB, 0x8C, 0x00), "bus_side_sport"},
        {"bus 2 stock", 2, nullptr, "/Bus2", "/Materials/BusPaint2", rgb(0x1E, 0x6F, 0xD9), "bus_side_stock"},
        {"bus 2 upgraded", 2, "Upgraded", "/Bus2", "/Materials/BusPaint2", rgb(0x00, 0xAC, 0xC1), "bus_side_sport"},
        {"bus 4, other text", 4, "upgraded", "/Bus4", "/Materials/BusPaint4", rgb(0xF5, 0xF5, 0xF5), "bus_side_stock"},
    };
    const char* const models[] = {"/Bus", "/Bus1", "/Bus2", "/Bus3", "/Bus4"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetGameStatics();
        Harness hc;
        if (c.bus >= 0) hc.engine().store().setInt("Bus", c.bus);
        if (c.upgrade) hc.engine().store().setString("BusUpgrade" + std::to_string(c.bus), c.upgrade);
        ASSERT_TRUE(hc.loadBuild(kGameplay));
        hc.frames(2);
        EXPECT_TRUE(hc.errorLines().empty()) << hc.errorLines().front();
        for (const char* m : models) EXPECT_EQ(hc.obj(m).activeSelf(), std::string(m) == c.model) << m;
        EXPECT_EQ(hc.comp<VehicleControls>("/EventHandling").elevated_bus.get(), &hc.obj(c.model));
        EXPECT_EQ(hc.comp<VehicleCamera>("/Main Camera").target.get(), &hc.obj(std::string(c.model) + "/Follow"));
        const Color got = hc.comp<Material>(c.paint).color;
        EXPECT_NEAR(got.r, c.color.r, 1e-6f);
        EXPECT_NEAR(got.g, c.color.g, 1e-6f);
        EXPECT_NEAR(got.b, c.color.b, 1e-6f);
        const int index = c.bus < 0 ? 0 : c.bus;
        EXPECT_EQ(hc.comp<Material>("/Materials/BusSide" + std::to_string(index)).mainTexture.name, c.side);
        EXPECT_NEAR(hc.comp<MotorController>(c.model).distance, 0.f, 1e-4f) << "layout 0 starts at the depot";
        EXPECT_LT(glm::length(hc.obj(c.model).position()), 1e-3f);
    }
}

TEST_F(TrafficLayout, TutorialLayoutSnowsUnderTheDaySky) {
    load();
    h.seconds(1);
    auto settings = h.scene().findObjectsOfType<RenderSettings>();
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0]->skybox.get(), &h.comp<Material>("/Materials/SkyDay"));
    EXPECT_FALSE(h.obj("/Weather/Rain").activeSelf());
    EXPECT_TRUE(h.obj("/Weather/Snow").activeSelf());
    EXPECT_TRUE(h.comp<ParticleSystem>("/Weather/Snow").isPlaying());
    EXPECT_FALSE(h.comp<ParticleSystem>("/Weather/Rain").isPlaying());
}

}  // namespace
