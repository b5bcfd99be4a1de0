#include "platform/ui/KeyboardControls.h"

#include <gtest/gtest.h>

#include "platform/scene/Registry.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/runtime/HelpOverlay.h"
#include "platform/ui/KeyBinding.h"
#include "platform/ui/Slider.h"
#include "tests/support/Harness.h"

namespace {

class KeyProbe : public Component {
public:
    std::vector<std::string> calls;
    void Ping(std::string s) { calls.push_back(s); }
};

// The scene text names both the component type and the method, so both have to be registered
// before the scene can be loaded.
void registerKeyProbe(Registry& r) { r.add<KeyProbe>("KeyProbe").method("Ping", &KeyProbe::Ping); }

// A throttle stepped by Up/W and the right trigger, steering held by Left/Right and the stick,
// a gear lever thrown by Tab, and two buttons on Escape: the pause button and, over it, a
// panel's resume button that is hidden at first.
const char* kScene = R"({"objects": [
  {"name": "Probe", "components": [{"type": "KeyProbe"}]},
  {"name": "Canvas", "children": [
    {"name": "Speed", "components": [
      {"type": "Slider", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-120, 260], "size": [120, 420]},
      {"type": "KeyBinding", "keys": ["Up", "W"], "action": "step", "axis": "RightTrigger", "amount": 0.1},
      {"type": "KeyBinding", "keys": ["Down", "S"], "action": "step", "axis": "LeftTrigger", "amount": -0.1}]},
    {"name": "Steer", "components": [
      {"type": "Slider", "value": 0.5, "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [260, 140], "size": [420, 120],
       "onRelease": [{"target": "/Probe:KeyProbe", "call": "Ping", "arg": "steer released"}]},
      {"type": "KeyBinding", "keys": ["Left", "A"], "action": "hold", "amount": 0, "axis": "LeftX", "axisSign": -1},
      {"type": "KeyBinding", "keys": ["Right", "D"], "action": "hold", "amount": 1, "axis": "LeftX", "axisSign": 1}]},
    {"name": "Gear", "components": [
      {"type": "Slider", "value": 1, "anchoredPosition": [-300, 0], "size": [100, 260]},
      {"type": "KeyBinding", "keys": ["Tab"], "action": "flip"}]},
    {"name": "Pause", "components": [
      {"type": "Button", "anchoredPosition": [500, 300], "onClick": [{"target": "/Probe:KeyProbe", "call": "Ping", "arg": "pause"}]},
      {"type": "KeyBinding", "keys": ["Escape"], "buttons": ["Start"]}]},
    {"name": "Panel", "active": false, "components": [
      {"type": "Image", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}], "children": [
      {"name": "Resume", "components": [
        {"type": "Button", "onClick": [{"target": "/Probe:KeyProbe", "call": "Ping", "arg": "resume"}]},
        {"type": "KeyBinding", "keys": ["Escape"], "buttons": ["Start"]}]}]}
  ]}
]})";

struct KeyboardControlsTest : ::testing::Test {
    // Built with the probe already registered, since SetUp loads a scene that uses it.
    Harness h{registerKeyProbe};
    void SetUp() override {
        ASSERT_TRUE(h.load(kScene));
        h.frames(1);
    }
    // Runs a frame between down and up, so the press and the release are each seen. If both fell
    // between the same two frames, the press could be missed.
    void key(Key k) {
        h.input().keyDown(k);
        h.frames(1);
        h.input().keyUp(k);
        h.frames(1);
    }
    float value(const char* path) { return h.comp<Slider>(path).value(); }
    const std::vector<std::string>& calls() { return h.comp<KeyProbe>("/Probe").calls; }
};

TEST_F(KeyboardControlsTest, StepsLandOnWholeNotchesBothWaysAndStopAtTheEnds) {
    for (int i = 1; i <= 12; ++i) {
        key(i % 2 ? Key::Up : Key::W);
        // The cast cuts off the fraction, so a third step that came out as 0.2999 would count as 2
        // and fail. Adding 0.1 over and over drifts in just this way, so values must land on the
        // notch itself. Presses 11 and 12 stay at 10.
        EXPECT_EQ(static_cast<int>(value("/Canvas/Speed") * 10), std::min(i, 10)) << "after " << i << " up";
    }
    // Starts from the top, so the first press gives 9 and the tenth gives 0; the eleventh must
    // stay there.
    for (int i = 9; i >= -1; --i) {
        key(Key::S);
        EXPECT_EQ(static_cast<int>(value("/Canvas/Speed") * 10), std::max(i, 0));
    }
}

TEST_F(KeyboardControlsTest, HoldKeepsTheSliderUntilTheKeyComesUpThenReleasesIt) {
    // The slider starts at 0.5 and this binding holds it at 0. During five frames of holding no
    // release event may fire; it comes once, when the key goes up.
    h.input().keyDown(Key::Left);
    h.frames(5);
    EXPECT_FLOAT_EQ(value("/Canvas/Steer"), 0);
    EXPECT_TRUE(calls().empty());
    h.input().keyUp(Key::Left);
    h.frames(1);
    EXPECT_EQ(calls(), std::vector<std::string>{"steer released"});

    // The stick does the same past half way, with no chatter around the threshold.
    h.input().axis(PadAxis::LeftX, 0.8f);
    h.frames(1);
    EXPECT_FLOAT_EQ(value("/Canvas/Steer"), 1);
    // 0.45 is below the half that starts a hold, yet the hold goes on. Letting go needs a lower
    // value than taking hold, so a stick trembling around the middle does not send a stream of
    // releases.
    h.input().axis(PadAxis::LeftX, 0.45f);
    h.frames(1);
    EXPECT_EQ(calls().size(), 1u);
    // Back at rest the stick lets go, which gives the second release event.
    h.input().axis(PadAxis::LeftX, 0);
    h.frames(1);
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(KeyboardControlsTest, TriggersStepOncePerPullAndFlipThrowsTheLever) {
    // The trigger stays down for three frames but counts as one step, and it must return to 0
    // before it can step again. Three pulls therefore make 0.3, not 0.9.
    for (int pull = 0; pull < 3; ++pull) {
        h.input().axis(PadAxis::RightTrigger, 1);
        h.frames(3);
        h.input().axis(PadAxis::RightTrigger, 0);
        h.frames(1);
    }
    EXPECT_EQ(static_cast<int>(value("/Canvas/Speed") * 10), 3);
    // The lever starts at 1, so one flip brings it to 0 and the next one back.
    key(Key::Tab);
    EXPECT_FLOAT_EQ(value("/Canvas/Gear"), 0);
    key(Key::Tab);
    EXPECT_FLOAT_EQ(value("/Canvas/Gear"), 1);
}

TEST_F(KeyboardControlsTest, AKeyGoesToTheTopmostVisibleWidgetAndNothingCoveredIsWorked) {
    // The resume button is bound to the same key, but its panel is inactive, so the pause button
    // answers.
    key(Key::Escape);
    EXPECT_EQ(calls(), std::vector<std::string>{"pause"});
    // The panel opens over everything: Escape now means resume, and its backdrop keeps the
    // throttle from being worked through it.
    h.obj("/Canvas/Panel").setActive(true);
    h.input().padDown(PadButton::Start);
    h.frames(1);
    // The panel's image is anchored to all four corners and covers the throttle, so this key press
    // must have no effect.
    key(Key::Up);
    EXPECT_EQ(calls(), (std::vector<std::string>{"pause", "resume"}));
    EXPECT_FLOAT_EQ(value("/Canvas/Speed"), 0);
}

// A control drawn over part of the pause button: the key reaches the pause button where it
// shows, and never works the control over it; wholly covered, the key does nothing.
TEST_F(KeyboardControlsTest, AKeyNeverWorksTheControlLyingOverItsOwn) {
    GameObject& cover = h.engine().scene()->createObject("Cover", &h.obj("/Canvas"));
    auto& slider = cover.addComponent<Slider>();
    slider.anchoredPosition = {500, 330};  // over the pause button's middle and top
    slider.size = {120, 100};
    h.frames(1);
    key(Key::Escape);
    EXPECT_EQ(calls(), std::vector<std::string>{"pause"});
    EXPECT_FLOAT_EQ(slider.value(), 0) << "the tap went to the control on top";
    slider.anchoredPosition = {500, 300};
    slider.size = {160, 160};
    key(Key::Escape);
    EXPECT_EQ(calls(), std::vector<std::string>{"pause"});
    EXPECT_FLOAT_EQ(slider.value(), 0);
}

// F1 opens the key list, unless a control of the screen is bound to it (the level's own help).
TEST_F(KeyboardControlsTest, TheKeyListLeavesF1ToAControlBoundToIt) {
    HelpOverlay help(h.engine());
    h.engine().addOverlay(help);
    key(Key::F1);
    EXPECT_TRUE(help.visible());
    key(Key::F1);
    EXPECT_FALSE(help.visible());
    GameObject& own = h.engine().scene()->createObject("OwnHelp", &h.obj("/Canvas"));
    int pressed = 0;
    own.addComponent<Button>().listeners.push_back([&] { ++pressed; });
    own.addComponent<KeyBinding>().keys = {"F1"};
    key(Key::F1);
    EXPECT_FALSE(help.visible());
    EXPECT_EQ(pressed, 1);
    own.setActive(false);
    key(Key::F1);
    EXPECT_TRUE(help.visible());
    h.engine().removeOverlay(help);
}

// Bindings made during play are found without a tree walk, yet still rank by where they sit
// in the tree, not by when they were made; switched off, they stop answering.
TEST_F(KeyboardControlsTest, BindingsMadeLaterRankByTheirPlaceInTheTree) {
    // Makes an object with a button and an Escape binding. Each click appends the object's name to
    // the log, which shows who received the key.
    auto addBound = [&](const char* name, GameObject* parent, std::string& log) -> GameObject& {
        GameObject& o = h.engine().scene()->createObject(name, parent);
        auto& b = o.addComponent<Button>();
        b.listeners.push_back([&log, name] { log += name; });
        o.addComponent<KeyBinding>().keys = {"Escape"};
        return o;
    };
    std::string log;
    // Under the first root: below the pause button, which keeps the key.
    addBound("Early", &h.obj("/Probe"), log);
    key(Key::Escape);
    EXPECT_EQ(calls(), std::vector<std::string>{"pause"});
    EXPECT_EQ(log, "");
    // A root made after everything is drawn on top and takes it.
    GameObject& late = addBound("Late", nullptr, log);
    key(Key::Escape);
    EXPECT_EQ(log, "Late");
    // With the top binding switched off, the key falls through to the pause button below it, which
    // makes the second "pause".
    late.getComponent<KeyBinding>()->setEnabled(false);
    key(Key::Escape);
    EXPECT_EQ(log, "Late");
    EXPECT_EQ(calls(), (std::vector<std::string>{"pause", "pause"}));
}

TEST(KeyboardControlsNames, EveryKeyNameReadsBackAndUnknownNamesAreRejected) {
    // Count ends the enumeration, so a key added without a name, or with one that is not
    // recognised, fails here.
    for (int i = 0; i < static_cast<int>(Key::Count); ++i)
        EXPECT_EQ(KeyboardControls::keyNamed(KeyboardControls::keyName(static_cast<Key>(i))), static_cast<Key>(i));
    // Names are matched with their case: "Up" is a key and "up" is not.
    EXPECT_FALSE(KeyboardControls::keyNamed("up"));
    EXPECT_FALSE(KeyboardControls::padButtonNamed("Z"));
    EXPECT_EQ(KeyboardControls::padAxisNamed("LeftTrigger"), PadAxis::LeftTrigger);
}

TEST(KeyboardControlsLoad, ABadActionIsALoadErrorAndABadAxisIsLoggedOnce) {
    // The failing load gets a harness of its own, so its errors cannot mix with the lines counted
    // below.
    Harness h;
    EXPECT_FALSE(h.engine().scenes().loadFromText(
        R"({"objects": [{"name": "B", "components": [{"type": "Button"}, {"type": "KeyBinding", "action": "smash"}]}]})",
        "bad.json", 5))
        << "an unknown action must not load";
    Harness g;
    ASSERT_TRUE(g.load(R"({"objects": [{"name": "B", "components": [
        {"type": "Slider"}, {"type": "KeyBinding", "axis": "Wheel", "action": "step"}]}]})"));
    // Several frames, because an axis name looked up again on each one would log the same line
    // three times.
    g.frames(3);
    int lines = 0;
    // Adds 1 for each line that contains the text; other error lines do not count.
    for (auto& l : g.errorLines()) lines += l.find("no pad axis 'Wheel'") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace
