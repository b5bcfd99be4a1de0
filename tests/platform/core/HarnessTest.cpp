/*
 * Checks the test harness itself: pressing buttons, dragging sliders, stepping time, reporting
 * missing objects and cleaning up after itself. A small JSON screen binds its controls by name to
 * a recording component, so a simulated press or drag travels through the engine's own event
 * bindings before the tests read the recorded calls and the log. The fixture must register the
 * component before it loads the screen. The last test builds its own harnesses to compare two
 * living side by side.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Registry.h"
#include "platform/ui/Slider.h"
#include "tests/support/Harness.h"

namespace {

// A screen whose buttons and slider are bound in the fixture, as the menus are.
class HarnessScreen : public Component {
public:
    // Kept in call order with repeats, so a binding that fires twice or not at all shows up.
    std::vector<std::string> commands;
    int valueChanges = 0;
    int releases = 0;
    void ControlsHandling(const std::string& name) {
        commands.push_back(name);
        engine().log().info("command " + name);
    }
    void Changed() { ++valueChanges; }
    void Released() {
        ++releases;
        // Logged as an error rather than info, so that the slider test finds it through
        // errorLines.
        engine().log().error("released");
    }
};

// The strings given here are what the fixture's "type" and "call" entries refer to, so a rename
// has to be made in both places.
void registerHarnessTestTypes(Registry& r) {
    r.add<HarnessScreen>("HarnessScreen")
        .method("ControlsHandling", &HarnessScreen::ControlsHandling)
        .method("Changed", &HarnessScreen::Changed)
        .method("Released", &HarnessScreen::Released);
}

// Hidden differs from Pause by being inactive and Locked by not being interactable, so each
// refused press has a single cause.
constexpr const char* kScreen = R"({"objects": [
  {"name": "EventHandling", "components": [{"type": "HarnessScreen"}]},
  {"name": "Canvas", "children": [
    {"name": "Pause", "components": [{"type": "Button", "anchoredPosition": [-560, -280], "onClick": [
      {"target": "/EventHandling:HarnessScreen", "call": "ControlsHandling", "arg": "Pause"}]}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Button", "anchoredPosition": [-410, -280], "onClick": [
      {"target": "/EventHandling:HarnessScreen", "call": "ControlsHandling", "arg": "Hidden"}]}]},
    {"name": "Locked", "components": [{"type": "Button", "anchoredPosition": [-260, -280], "interactable": false, "onClick": [
      {"target": "/EventHandling:HarnessScreen", "call": "ControlsHandling", "arg": "Locked"}]}]},
    {"name": "Steer", "components": [{"type": "Slider", "anchoredPosition": [-110, -280], "value": 0.5,
      "onValueChanged": [{"target": "/EventHandling:HarnessScreen", "call": "Changed"}],
      "onRelease": [{"target": "/EventHandling:HarnessScreen", "call": "Released"}]}]}]}]})";

class HarnessUse : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a screen
    // that did not load.
    void SetUp() override { ASSERT_TRUE(h.load(kScreen)); }
    HarnessScreen& screen() { return h.comp<HarnessScreen>("/EventHandling"); }
    Harness h{registerHarnessTestTypes};
};

TEST_F(HarnessUse, ButtonsRunTheirBindingsOnlyWhenUsable) {
    long frame = h.engine().time().frameCount;
    EXPECT_TRUE(h.press("/Canvas/Pause"));
    EXPECT_EQ(h.engine().time().frameCount, frame + 1) << "a press runs one frame";
    EXPECT_FALSE(h.press("/Canvas/Hidden"));
    EXPECT_FALSE(h.press("/Canvas/Locked"));
    EXPECT_TRUE(h.press("/Canvas/Pause"));
    EXPECT_EQ(screen().commands, (std::vector<std::string>{"Pause", "Pause"}));
    // Two accepted presses log one line each; the refused ones add nothing.
    ASSERT_EQ(h.logLines().size(), 2u);
    EXPECT_EQ(h.logLines()[0], "command Pause");
}

TEST_F(HarnessUse, SlidersDragAndRelease) {
    auto& slider = h.comp<Slider>("/Canvas/Steer");
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);
    EXPECT_TRUE(h.drag("/Canvas/Steer", 0.9f));
    EXPECT_TRUE(h.drag("/Canvas/Steer", 0.9f));  // no change, no change event
    EXPECT_TRUE(h.drag("/Canvas/Steer", 7));     // clamped
    EXPECT_FLOAT_EQ(slider.value(), 1.f);
    // 0.5 to 0.9 counts once, 0.9 again does not, and 7 clamped to 1 counts once more.
    EXPECT_EQ(screen().valueChanges, 2);
    EXPECT_TRUE(h.release("/Canvas/Steer"));
    EXPECT_EQ(screen().releases, 1);
    EXPECT_EQ(h.errorLines(), (std::vector<std::string>{"released"}));
}

TEST_F(HarnessUse, StepsFramesAndSeconds) {
    // Held by reference, so the later checks read the current clock.
    const Time& t = h.engine().time();
    h.frames(10);
    EXPECT_EQ(t.frameCount, 10);
    h.seconds(2);
    // 10 frames plus 2 s at 60 frames a second makes 130.
    EXPECT_EQ(t.frameCount, 130);
    EXPECT_NEAR(t.time, 130 / 60.0, 1e-4);
    h.seconds(1, 0.05f);
    // 1 s in steps of 0.05 s adds 20 frames.
    EXPECT_EQ(t.frameCount, 150);
}

TEST_F(HarnessUse, MissingObjectsFailTheTestWithoutCrashing) {
    EXPECT_NONFATAL_FAILURE(h.obj("/Nope"), "no object at /Nope");
    EXPECT_NONFATAL_FAILURE(h.comp<Slider>("/Canvas/Pause").setValue(1), "no Slider");
    // The macro wants exactly one failure, so the inner check must hold: the press reports the
    // missing button and also returns false.
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(h.press("/Canvas/Steer")), "no Button");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(h.drag("/Nope", 1)), "no object at /Nope");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(h.load("{")), "fixture did not load");
    EXPECT_EQ(h.scene().find("EventHandling") != nullptr, true) << "the old scene stays";
    // A stand-in still reaches the engine, as a test that goes on may make it do, and stays
    // out of the scene under test.
    EXPECT_NONFATAL_FAILURE(h.comp<HarnessScreen>("/Canvas/Pause").ControlsHandling("Stand-in"),
                            "HarnessScreen on /Canvas/Pause");
    ASSERT_FALSE(h.logLines().empty());
    EXPECT_EQ(h.logLines().back(), "command Stand-in");
    // The one found is the screen on /EventHandling.
    EXPECT_EQ(h.scene().findObjectsOfType<HarnessScreen>().size(), 1u);
}

TEST(HarnessSetup, EachHarnessHasItsOwnQuietEngineAndFolder) {
    std::filesystem::path first;
    {
        // Both live in an inner scope, so their destructors have run before the folder is looked
        // for again.
        Harness a;
        Harness b;
        EXPECT_NE(a.dataDir(), b.dataDir());
        EXPECT_TRUE(std::filesystem::is_directory(a.dataDir()));
        first = a.dataDir();
        testing::internal::CaptureStdout();
        a.engine().log().info("not echoed");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(a.load(R"({"objects": [{"name": "Only"}]})", 2));
        EXPECT_EQ(a.engine().scenes().currentIndex(), 2);
        EXPECT_EQ(b.engine().scene(), nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(first)) << "removed with its harness";
}

}  // namespace
