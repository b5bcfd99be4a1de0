/*
 * Tests the tutorial through what a player would notice: which hints are active and whether the
 * bus is held. A scene is built from JSON, the level and mode are set, and then the tests move two
 * sliders, call a step method and run frames before checking. The turn and park steps end on
 * slider values, while the traffic step ends on a two-second timer. All three hold the bus through
 * the one tutorial_stop flag, so some tests overlap steps to see which of them releases it. Level
 * and mode are statics, so they are reset before a scene is loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "level/VehicleControls.h"
#include "platform/ui/Slider.h"
#include "route/TutorialHandling.h"
#include "tests/route/RouteScene.h"

using namespace route_scene;

namespace {

// Each name serves twice in tutorialScene: as the tutorial's field and as the object's name under
// /Canvas. A rename must therefore match the component's field.
const char* const kHints[] = {"speed_up",    "speed_down",    "steering_notify", "steering_right",
                              "gear_notify", "traffic_rules", "park_rules"};

// The hints the tutorial level has up after its first frame; every name here must also be in
// kHints, or tutorialScene would never create it as shown.
const char* const kStartHints[] = {"speed_up", "steering_notify", "gear_notify"};

// The bus controller with its throttle and steering, and the tutorial with every hint hidden,
// or with the three start hints already up.
std::string tutorialScene(bool startHintsShown = false) {
    Json tutorial = {{"type", "TutorialHandling"}, {"vehicle_control", "/EventHandling:VehicleControls"}};
    // Steering starts at 0.5, its centre, so the turn step's steering condition is unmet until a
    // test moves the slider.
    Json hints = {object("Throttle", {{"components", Json::array({{{"type", "Slider"}}})}}),
                  object("Steer", {{"components", Json::array({{{"type", "Slider"}, {"value", 0.5}}})}})};
    for (const char* name : kHints) {
        tutorial[name] = std::string("/Canvas/") + name;
        const bool up = startHintsShown && std::any_of(std::begin(kStartHints), std::end(kStartHints),
                                                       [&](const char* s) { return std::string(s) == name; });
        hints.push_back(up ? object(name) : hidden(name));
    }
    return sceneText({
        object("Route", {{"components", Json::array({{{"type", "RoutePath"}, {"points", {{0, 0, 0}, {0, 0, 200}}}}})}}),
        object("Bus", {{"tag", "Bus"},
                       {"components", Json::array({{{"type", "MotorController"}, {"path", "/Route:RoutePath"}}})}}),
        object(
            "EventHandling",
            {{"components",
              {{{"type", "VehicleControls"}, {"speed", "/Canvas/Throttle:Slider"}, {"steer", "/Canvas/Steer:Slider"}},
               tutorial}}}),
        object("Canvas", {{"children", hints}}),
    });
}

class TutorialHandlingTest : public ::testing::Test {
protected:
    // Runs before every test because level, mode and move_speed are statics that would carry over
    // from the previous one.
    void SetUp() override { resetStatics(); }
    // Level and mode are set before the scene loads, so the tutorial's start step, run by the
    // first frame, already sees them.
    void load(int currentLevel = 0, int mode = 0) {
        LevelSelection::current_level = currentLevel;
        LevelSelection::mode = mode;
        ASSERT_TRUE(h.load(tutorialScene()));
        h.frames(1);
    }
    TutorialHandling& tut() { return h.comp<TutorialHandling>("/EventHandling"); }
    VehicleControls& vc() { return h.comp<VehicleControls>("/EventHandling"); }
    bool shown(const std::string& hint) { return h.obj("/Canvas/" + hint).activeSelf(); }
    // Sets both sliders, then runs two frames so the new values have taken effect before the
    // caller checks.
    void controls(float throttle, float steer) {
        h.comp<Slider>("/Canvas/Throttle").setValue(throttle);
        h.comp<Slider>("/Canvas/Steer").setValue(steer);
        h.frames(2);
    }
    Harness h;
};

TEST_F(TutorialHandlingTest, OtherLevelsShowNoHintAndSwitchTheTutorialOff) {
    // Pairs of level and mode. The last one, level 3 in mode 10, shows that a non-tutorial level
    // is switched off in the second group too.
    for (auto [level, mode] : {std::pair{1, 0}, {5, 0}, {9, 0}, {3, 10}}) {
        SCOPED_TRACE(level + mode);
        Harness fresh;
        resetStatics();
        LevelSelection::current_level = level;
        LevelSelection::mode = mode;
        // Authored up, so only the tutorial's own start step can hide them.
        ASSERT_TRUE(fresh.load(tutorialScene(/*startHintsShown=*/true)));
        for (const char* hint : kStartHints) ASSERT_TRUE(fresh.obj(std::string("/Canvas/") + hint).activeSelf());
        fresh.frames(2);
        for (const char* hint : kHints) EXPECT_FALSE(fresh.obj(std::string("/Canvas/") + hint).activeSelf()) << hint;
        auto& t = fresh.comp<TutorialHandling>("/EventHandling");
        EXPECT_FALSE(t.enabled());
        fresh.comp<Slider>("/Canvas/Throttle").setValue(0.5f);
        fresh.frames(2);
        EXPECT_FALSE(fresh.comp<VehicleControls>("/EventHandling").tutorial_stop);
        // The same 15 that the traffic step test reads at throttle 0.5 once its hold ends, so the
        // bus drives normally here.
        EXPECT_EQ(VehicleControls::move_speed, 15);
    }
}

TEST_F(TutorialHandlingTest, TutorialLevelOpensWithItsHintsInEitherGroup) {
    for (int mode : {0, 10}) {
        SCOPED_TRACE(mode);
        Harness fresh;
        resetStatics();
        // The level is not set here: the test relies on resetStatics leaving it at the tutorial
        // level.
        LevelSelection::mode = mode;
        ASSERT_TRUE(fresh.load(tutorialScene()));
        fresh.frames(1);
        EXPECT_TRUE(fresh.obj("/Canvas/speed_up").activeSelf());
        EXPECT_TRUE(fresh.obj("/Canvas/steering_notify").activeSelf());
        EXPECT_TRUE(fresh.obj("/Canvas/gear_notify").activeSelf());
        EXPECT_FALSE(fresh.obj("/Canvas/speed_down").activeSelf());
        EXPECT_TRUE(fresh.comp<TutorialHandling>("/EventHandling").enabled());
    }
}

TEST_F(TutorialHandlingTest, SpeedHintGoesAboveOneTenthEvenWhileHeld) {
    load();
    // Exactly 0.1 is not enough: the hint goes only above it.
    controls(0.1f, 0.5f);
    EXPECT_TRUE(shown("speed_up"));
    tut().SteeringInteract();
    controls(0.8f, 0.5f);
    EXPECT_FALSE(shown("speed_up"));
    EXPECT_TRUE(vc().tutorial_stop);
    EXPECT_EQ(VehicleControls::move_speed, 0);  // held whatever the throttle says
}

TEST_F(TutorialHandlingTest, TurnStepReleasesBelowSevenTenthsWithTheSteeringOffCentre) {
    struct Case {
        float throttle, steer;
        bool released;
    };
    // Both conditions must hold: throttle strictly below 0.7 and steering away from 0.5. So 0.7
    // with 0.3 stays held, as does 0.6 with 0.5, while 0.6 with 0.3 releases; 0.51 shows that a
    // slight turn is enough.
    const Case cases[] = {{0.8f, 0.3f, false}, {0.7f, 0.3f, false}, {0.6f, 0.5f, false},
                          {0.6f, 0.3f, true},  {0.6f, 0.7f, true},  {0.0f, 0.51f, true}};
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.throttle << " / " << c.steer);
        // The cases share one scene, so a step left unreleased is still active here. Centred
        // steering keeps it from releasing at throttle 0 before the step is started again.
        controls(0, 0.5f);
        tut().SteeringInteract();
        EXPECT_EQ(tut().index, 1);
        EXPECT_TRUE(vc().tutorial_stop);
        EXPECT_FALSE(shown("steering_notify"));
        EXPECT_TRUE(shown("speed_down"));
        EXPECT_TRUE(shown("steering_right"));
        controls(c.throttle, c.steer);
        EXPECT_EQ(vc().tutorial_stop, !c.released);
        EXPECT_EQ(tut().index, c.released ? 0 : 1);
        EXPECT_EQ(shown("speed_down"), !c.released);
        EXPECT_EQ(shown("steering_right"), !c.released);
        EXPECT_FALSE(shown("steering_notify"));  // gone for the rest of the level
    }
}

TEST_F(TutorialHandlingTest, CentredSteeringHoldsUntilItMoves) {
    load();
    tut().SteeringInteract();
    controls(0.6f, 0.5f);
    // Longer than the traffic step's two seconds, to show that no timer ends this hold; throttle
    // 0.6 already qualifies, so steering alone is missing.
    h.seconds(3);
    ASSERT_TRUE(vc().tutorial_stop);
    controls(0.6f, 0.2f);
    EXPECT_FALSE(vc().tutorial_stop);
}

TEST_F(TutorialHandlingTest, ParkStepReleasesBelowFourTenths) {
    struct Case {
        float throttle;
        bool released;
    };
    const Case cases[] = {{0.5f, false}, {0.4f, false}, {0.39f, true}, {0.0f, true}};
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.throttle);
        // 0.6 is above the park limit, so a step still held from the previous case is not released
        // early. Steering stays centred throughout, as it plays no part in this step.
        controls(0.6f, 0.5f);
        tut().Park();
        EXPECT_EQ(tut().index, 2);
        EXPECT_TRUE(shown("park_rules"));
        EXPECT_TRUE(shown("speed_down"));
        EXPECT_FALSE(shown("gear_notify"));
        controls(c.throttle, 0.5f);
        EXPECT_EQ(vc().tutorial_stop, !c.released);
        EXPECT_EQ(shown("park_rules"), !c.released);
        EXPECT_EQ(shown("speed_down"), !c.released);
    }
}

TEST_F(TutorialHandlingTest, TrafficStepHoldsTwoSeconds) {
    load();
    controls(0.5f, 0.5f);
    tut().TrafficRules();
    EXPECT_TRUE(vc().tutorial_stop);
    EXPECT_TRUE(shown("traffic_rules"));
    EXPECT_FALSE(shown("gear_notify"));
    // The traffic step leaves index at 0, unlike turn (1) and park (2), since no slider condition
    // ends it.
    EXPECT_EQ(tut().index, 0);
    h.seconds(1.9);
    EXPECT_TRUE(vc().tutorial_stop);
    EXPECT_EQ(VehicleControls::move_speed, 0);
    h.seconds(0.2);
    EXPECT_FALSE(vc().tutorial_stop);
    EXPECT_FALSE(shown("traffic_rules"));
    EXPECT_EQ(VehicleControls::move_speed, 15);
}

TEST_F(TutorialHandlingTest, TrafficTimerAlsoReleasesAParkStepStartedMeanwhile) {
    load();
    controls(0.5f, 0.5f);
    tut().TrafficRules();
    h.seconds(1);
    tut().Park();
    // 2.1 s after TrafficRules, so its timer has fired. Throttle 0.5 is not below 0.4, so the park
    // step's own condition cannot have cleared the hold; its prompts stay up until the throttle
    // drops.
    h.seconds(1.1);
    EXPECT_FALSE(vc().tutorial_stop);
    EXPECT_TRUE(shown("park_rules"));
    EXPECT_TRUE(shown("speed_down"));
    EXPECT_EQ(tut().index, 2);
    controls(0.2f, 0.5f);
    EXPECT_FALSE(shown("park_rules"));
    EXPECT_EQ(tut().index, 0);
}

// Back at the tutorial layout in the second group: the same prompts come and go, but only the
// traffic-rules stop still holds the bus.
TEST_F(TutorialHandlingTest, SecondGroupKeepsThePromptsAndHoldsOnlyAtTheLight) {
    load(0, 10);
    for (const char* hint : kStartHints) EXPECT_TRUE(shown(hint)) << hint;
    // Replaces the list after loading and still takes effect, because the steps are started later.
    tut().rush_hour_holds = {"traffic"};
    controls(0.9f, 0.5f);
    tut().SteeringInteract();
    EXPECT_FALSE(vc().tutorial_stop) << "no hold at the turn";
    EXPECT_TRUE(shown("steering_right"));
    controls(0.6f, 0.8f);
    EXPECT_FALSE(shown("steering_right")) << "the prompt still goes once the player steers";
    tut().Park();
    EXPECT_FALSE(vc().tutorial_stop) << "no hold at the parking lesson";
    EXPECT_TRUE(shown("park_rules"));
    controls(0.3f, 0.5f);
    EXPECT_FALSE(shown("park_rules"));
    tut().TrafficRules();
    EXPECT_TRUE(vc().tutorial_stop);
    h.seconds(2.1);
    EXPECT_FALSE(vc().tutorial_stop);
    EXPECT_FALSE(shown("traffic_rules"));
    // The first group's list is untouched: there every step still holds.
    EXPECT_TRUE(tut().holding("turn") == false && tut().holding("traffic"));
    // Changing the mode without a reload switches holding() to the first group's list at once.
    LevelSelection::mode = 0;
    EXPECT_TRUE(tut().holding("turn") && tut().holding("park"));
}

// A lesson without its hold never releases a hold it does not own.
TEST_F(TutorialHandlingTest, UnheldTrafficStepLeavesATurnHoldAlone) {
    load();
    // With "traffic" left out, the timer still hides its prompt after two seconds but must not
    // clear the flag. Throttle 0.9 and centred steering keep the turn step unfinished meanwhile.
    tut().holds = {"turn", "park"};
    controls(0.9f, 0.5f);
    tut().SteeringInteract();
    tut().TrafficRules();
    h.seconds(2.1);
    EXPECT_TRUE(vc().tutorial_stop) << "the turn hold waits for its own condition";
    EXPECT_FALSE(shown("traffic_rules"));
}

TEST_F(TutorialHandlingTest, UnknownHoldIsNamed) {
    LevelSelection::current_level = 0;
    Json text = Json::parse(tutorialScene());
    // Index 1 is the tutorial, listed after VehicleControls in tutorialScene; reordering those
    // components would patch the wrong one.
    for (auto& o : text["objects"])
        if (o["name"] == "EventHandling") o["components"][1]["rush_hour_holds"] = {"traffic", "bay"};
    ASSERT_TRUE(h.load(text.dump()));
    h.frames(1);
    EXPECT_TRUE(h.engine().log().contains("TutorialHandling: no step \"bay\" to hold at (turn, park, traffic)"));
}

TEST_F(TutorialHandlingTest, TrafficTimerStandsStillWhilePaused) {
    load();
    tut().TrafficRules();
    h.engine().setTimeScale(0);
    // Five seconds of frames at time scale 0 add nothing to the two-second timer, so the full wait
    // is still due after resuming.
    h.seconds(5);
    EXPECT_TRUE(vc().tutorial_stop);
    h.engine().setTimeScale(1);
    h.seconds(2.1);
    EXPECT_FALSE(vc().tutorial_stop);
}

}  // namespace
