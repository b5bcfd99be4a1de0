#include <gtest/gtest.h>

#include <memory>

#include "level/MotorController.h"
#include "level/VehicleControls.h"
#include "platform/media/Material.h"
#include "platform/media/MeshRenderer.h"
#include "route/SignalsHandling.h"
#include "route/UITrafficSignalTrigger.h"
#include "support/Lamps.h"
#include "tests/route/TrafficScene.h"

using namespace traffic_scene;

namespace {

const Lamps kAuthored{GD, RL, AD};  // how the pole prefab comes
const Lamps kGreen{GL, RD, AD};
const Lamps kRed{GD, RL, AD};
const Lamps kAmber{GD, RD, AL};        // losing green, or about to get it
const Lamps kFirstLosing{GD, RL, AL};  // the very first amber: pole 0 loses a green it never had

// The junction prefab in the level fixture, with its clock counted from the junction's start.
struct JunctionRig {
    Harness h;
    Timeline clock{h};

    explicit JunctionRig(int level = 3, const Json& junctionExtra = Json::object(), bool expectClean = true,
                         const Json& moreObjects = Json::array()) {
        route_scene::resetStatics();
        LevelSelection::current_level = level;
        Json junction = {{"prefab", "junction"}};
        for (auto& [k, v] : junctionExtra.items()) junction[k] = v;
        Json objects = Json::array({junction});
        for (auto& o : moreObjects) objects.push_back(o);
        EXPECT_TRUE(h.load(levelScene(objects)));
        h.frames(1);  // the junction starts: the first amber second begins now
        if (expectClean) {
            EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
        }
    }
    void at(double t) { clock.at(t); }
    void frames(int n) { clock.frames(n); }
    SignalsHandling& junction() { return h.comp<SignalsHandling>("/Junction"); }
    Lamps lamps(int pole) {
        auto lamp = [&](int child) {
            GameObject* l = h.obj("/Junction/Pole" + std::to_string(pole)).child(static_cast<size_t>(child));
            return materialIndex(l->getComponent<MeshRenderer>(), junction().signals_materials);
        };
        return {lamp(0), lamp(1), lamp(2)};
    }
    // The player's body put somewhere; the contact is judged in the next physics steps.
    void playerTo(vec3 p) {
        h.obj("/Bus/Body").setPosition(p);
        frames(3);
    }
    void playerInto(const std::string& path) { playerTo(h.obj(path).position()); }
    void playerAway() { playerTo({200, 0, 200}); }
    // The lit lamp of the screen's indicator: 0 red, 1 amber, 2 green; -1 none, -2 several.
    int indicator() {
        int lit = -1;
        for (size_t i = 0; i < 3; ++i)
            if (h.obj("/Canvas/Signal").child(i)->activeSelf()) lit = lit == -1 ? static_cast<int>(i) : -2;
        return lit;
    }
    bool indicatorShown() { return h.obj("/Canvas/Signal").activeSelf(); }
    bool failedByViolation() {
        return h.obj("/Dialogues/Panel2").activeSelf() && h.obj("/Dialogues/Panel2/Reasons/Violation").activeSelf();
    }
};

TEST(SignalsTest, FourPolesTakeGreenInTurnWithTheirTimesAndAmberOnBothSides) {
    JunctionRig r;
    struct Step {
        double t;
        int green;  // pole with green, -1 during amber
        Lamps p0, p1, p2, p3;
    };
    // Greens start at 1, 7, 11, 17 and 23 s: each after 1 s of amber, lasting 5, 3, 5 and 5 s.
    const Step steps[] = {
        {0.05, -1, kFirstLosing, kAmber, kAuthored, kAuthored},
        {0.95, -1, kFirstLosing, kAmber, kAuthored, kAuthored},
        {1.05, 1, kRed, kGreen, kRed, kRed},
        {5.95, 1, kRed, kGreen, kRed, kRed},
        {6.05, -1, kRed, kAmber, kAmber, kRed},
        {6.95, -1, kRed, kAmber, kAmber, kRed},
        {7.05, 2, kRed, kRed, kGreen, kRed},
        {9.95, 2, kRed, kRed, kGreen, kRed},
        {10.05, -1, kRed, kRed, kAmber, kAmber},
        {11.05, 3, kRed, kRed, kRed, kGreen},
        {15.95, 3, kRed, kRed, kRed, kGreen},
        {16.05, -1, kAmber, kRed, kRed, kAmber},
        {17.05, 0, kGreen, kRed, kRed, kRed},
        {21.95, 0, kGreen, kRed, kRed, kRed},
        {22.05, -1, kAmber, kAmber, kRed, kRed},
        {23.05, 1, kRed, kGreen, kRed, kRed},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.t);
        r.at(s.t);
        EXPECT_EQ(r.lamps(0), s.p0);
        EXPECT_EQ(r.lamps(1), s.p1);
        EXPECT_EQ(r.lamps(2), s.p2);
        EXPECT_EQ(r.lamps(3), s.p3);
        EXPECT_EQ(r.junction().check, s.green >= 0);
        if (s.green >= 0) {
            EXPECT_EQ(r.junction().green_index, s.green);
            // Pole 0's child 5 is shown exactly while another pole has green.
            EXPECT_EQ(r.h.obj("/Junction/Pole0/CarStop").activeSelf(), s.green != 0);
        }
    }
}

// Amber lets a bus that can no longer stop clear the line: it comes back when red begins.
TEST(SignalsTest, GreenPushesItsStopLineTwentyUnitsAFrameAndRedPutsItBack) {
    JunctionRig r;
    GameObject& line = *r.h.obj("/Junction/Pole1").child(SignalsHandling::StopLine);
    const vec3 home = r.h.obj("/Junction/Pole1/StopLineHome").position();
    EXPECT_EQ(line.position(), home);
    r.at(2);
    const vec3 before = line.position();
    r.frames(1);
    EXPECT_NEAR(glm::distance(line.position(), before), 20.f, 1e-3f);
    EXPECT_LT(line.position().y, before.y);  // the prefab's lines sink out of the road
    r.at(6.5);                               // amber: still out of the road, and still
    const vec3 amber = line.position();
    EXPECT_GT(glm::distance(amber, home), 100.f);
    r.frames(2);
    EXPECT_EQ(line.position(), amber);
    r.at(7.05);  // red: back home, and it stays there
    EXPECT_NEAR(glm::distance(line.position(), home), 0.f, 1e-3f);
    r.frames(2);
    EXPECT_NEAR(glm::distance(line.position(), home), 0.f, 1e-3f);
}

TEST(SignalsTest, StopLineFailsWithReasonOneAtRedButNotDuringGreenOrTheAmberAfterIt) {
    struct Case {
        const char* when;
        double t;
        bool fails;
    };
    const Case cases[] = {
        {"first amber", 0.5, true}, {"red while pole 1 is green", 3, true}, {"amber before its green", 16.5, true},
        {"its green", 19.5, false}, {"amber after its green", 22.5, false}, {"red after that amber", 23.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        JunctionRig r;
        r.at(c.t);
        r.playerInto("/Junction/Pole0/StopLineHome");
        EXPECT_EQ(r.failedByViolation(), c.fails);
        EXPECT_FALSE(r.h.obj("/Dialogues/Panel2/Reasons/Crash").activeSelf());
        EXPECT_EQ(r.h.engine().timeScale(), c.fails ? 0.f : 1.f);
        EXPECT_EQ(r.h.obj("/Bus").getComponent<MotorController>() == nullptr, c.fails);
    }
}

TEST(SignalsTest, IndicatorShowsThePolesLightOnEntryAndFollowsTheZoneEnteredLast) {
    JunctionRig r;
    r.at(0.5);
    r.playerInto("/Junction/Approach1");
    EXPECT_TRUE(r.indicatorShown());
    EXPECT_EQ(r.indicator(), 1);  // at once: the first amber second, pole 1 about to get green
    EXPECT_EQ(r.junction().signalHandle.get(), &r.h.comp<UITrafficSignalTrigger>("/Junction/Approach1"));
    r.at(1.05);
    EXPECT_EQ(r.indicator(), 2);  // its pole got green
    r.at(6.05);
    EXPECT_EQ(r.indicator(), 1);
    r.at(7.05);
    EXPECT_EQ(r.indicator(), 0);  // another pole's green is red for this approach

    r.playerAway();
    EXPECT_FALSE(r.indicatorShown());
    r.at(22.05);  // still driven through the zone left behind: pole 1's amber
    EXPECT_EQ(r.indicator(), 1);
    EXPECT_FALSE(r.indicatorShown());

    r.at(22.5);
    r.playerInto("/Junction/Approach3");
    EXPECT_TRUE(r.indicatorShown());
    EXPECT_EQ(r.indicator(), 0);  // at once: pole 3 is red while pole 0 hands green to pole 1
    r.at(23.05);
    EXPECT_EQ(r.indicator(), 0);  // pole 1 green: red for pole 3's approach
    r.at(29.05);
    EXPECT_EQ(r.indicator(), 0);  // pole 2 green
    r.at(32.05);
    EXPECT_EQ(r.indicator(), 1);  // pole 3 about to get green
    r.at(33.05);
    EXPECT_EQ(r.indicator(), 2);
}

TEST(SignalsTest, AJunctionLeftBehindKeepsLightingTheSharedIndicator) {
    // The second junction comes into view 3 s later, so its cycle runs 3 s behind the first's.
    JunctionRig r(
        3, Json::object(), true,
        Json::array({{{"prefab", "junction"}, {"name", "Next"}, {"position", {300, 0, 0}}, {"active", false}}}));
    r.at(0.5);
    r.playerInto("/Junction/Approach1");
    r.playerAway();
    r.at(3);
    r.h.obj("/Next").setActive(true);
    r.at(5);
    r.playerInto("/Next/Approach2");  // its pole 2 is red now, whatever the other junction lit last
    EXPECT_TRUE(r.indicatorShown());
    EXPECT_EQ(r.indicator(), 0);
    r.at(6.05);
    EXPECT_EQ(r.indicator(), 1);  // the first junction's amber for its pole 1
    r.at(7.05);
    EXPECT_EQ(r.indicator(), 0);
    EXPECT_EQ(r.junction().signalHandle.get(), &r.h.comp<UITrafficSignalTrigger>("/Junction/Approach1"));
    r.at(9.1);
    EXPECT_EQ(r.indicator(), 1);  // the next junction's own amber for pole 2
    r.at(10.1);
    EXPECT_EQ(r.indicator(), 2);
}

TEST(SignalsTest, TutorialApproachZoneHoldsTheBusForTwoSecondsOnlyOnLayoutZero) {
    struct Case {
        int level, mode;
        bool held;
    };
    for (const Case& c : {Case{0, 0, true}, Case{0, 10, true}, Case{4, 0, false}, Case{9, 10, false}}) {
        SCOPED_TRACE(c.level + c.mode);
        JunctionRig r(c.level);
        LevelSelection::mode = c.mode;
        VehicleControls& vc = r.h.comp<VehicleControls>("/EventHandling");
        r.at(3);
        r.playerInto("/Junction/Approach0");
        EXPECT_EQ(vc.tutorial_stop, c.held);
        EXPECT_EQ(r.h.obj("/Canvas/TrafficRules").activeSelf(), c.held);
        r.at(3 + 1.9);
        EXPECT_EQ(vc.tutorial_stop, c.held);
        r.at(3 + 2.1);
        EXPECT_FALSE(vc.tutorial_stop);
        EXPECT_FALSE(r.h.obj("/Canvas/TrafficRules").activeSelf());
    }
}

TEST(SignalsTest, SinglePoleJunctionAlternatesFiveSecondsGreenAndOneAmber) {
    JunctionRig r(
        3, {{"overrides",
             {{"",
               {{"components",
                 {{"SignalsHandling", {{"poles", {"Pole2"}}, {"trigger_position", {"Pole2/StopLineHome"}}}}}}}}}}});
    const std::pair<double, Lamps> steps[] = {{0.5, kAmber},  {1.05, kGreen}, {5.95, kGreen},
                                              {6.05, kAmber}, {7.05, kGreen}, {12.05, kAmber}};
    for (auto& [t, lamps] : steps) {
        SCOPED_TRACE(t);
        r.at(t);
        EXPECT_EQ(r.lamps(2), lamps);
        EXPECT_EQ(r.junction().green_index, 0);
    }
    EXPECT_EQ(r.lamps(0), kAuthored);  // not part of this junction any more
}

TEST(SignalsTest, BrokenJunctionsSayWhatIsMissingAndKeepRunning) {
    struct Case {
        const char* what;
        Json components;
        const char* error;
    };
    const Case cases[] = {
        {"no poles", {{"poles", Json::array()}}, "has no poles"},
        {"five materials",
         {{"signals_materials",
           {"Materials/GreenLit:Material", "Materials/GreenDark:Material", "Materials/RedLit:Material",
            "Materials/RedDark:Material", "Materials/AmberLit:Material"}}},
         "needs six materials"},
        {"missing home", {{"trigger_position", {"Pole0/StopLineHome"}}}, "pole 1 has no stop-line home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JunctionRig r(3, {{"overrides", {{"", {{"components", {{"SignalsHandling", c.components}}}}}}}}, false);
        ASSERT_FALSE(r.h.errorLines().empty());
        EXPECT_NE(r.h.errorLines().front().find(c.error), std::string::npos) << r.h.errorLines().front();
        r.at(25);  // a whole cycle without a crash
        r.playerInto("/Junction/Pole0/StopLineHome");
    }
}

}  // namespace
