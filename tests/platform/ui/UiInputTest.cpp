/*
 * Loads one small JSON scene and checks where widgets lie, which widget a point hits, and how
 * buttons and sliders answer touches. A test builds a Fixture, sends touches through its harness,
 * runs frames, and then reads the click log or the slider values. Some tests skip the touches and
 * ask UiInput directly with a point and a screen size. Points are in pixels from the top left,
 * while the scene's offsets are authored with Y up.
 */
#include "platform/ui/UiInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiLayout.h"
#include "tests/support/Harness.h"

namespace {

// Receives the onClick calls of the scene's buttons. Each call appends its argument, the button's
// name, so the log shows which buttons clicked and in what order.
class Clicks : public Component {
public:
    std::vector<std::string> log;
    void Hit(std::string s) { log.push_back(s); }
};
// The scene refers to these strings in "/Log:Clicks" and "Hit", so renaming one here means
// changing the JSON too.
void registerClickTypes(Registry& r) { r.add<Clicks>("Clicks").method("Hit", &Clicks::Hit); }

// Returns an object whose closing brace is still missing; screen() adds it after each call. The
// text in extra is placed between two commas, so it must hold at least one field and no trailing
// comma.
std::string button(const std::string& name, const std::string& extra) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "Button", )" + extra +
           R"(, "onClick": [{"target": "/Log:Clicks", "call": "Hit", "arg": ")" + name + R"("}]}])";
}

// A 1280 x 720 canvas: two buttons, a panel with a backdrop over the second one when shown, a
// labelled button, and two sliders (throttle upright at the right, steering flat at the left).
std::string screen(bool panelShown) {
    // Panel is the last child of Canvas, so it lies over its siblings. Its anchors run from half
    // the width to the full width with no added size, which is x 640 to 1280: it covers Right,
    // centred at x 980, and leaves Left, centred at x 100, in reach.
    return std::string(R"({"objects": [
  {"name": "Log", "components": [{"type": "Clicks"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    )") +
           button("Left",
                  R"("anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "anchoredPosition": [100, 0], "size": [100, 80])") +
           "},\n    " +
           button("Right",
                  R"("anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "anchoredPosition": [-300, 0], "size": [100, 80])") +
           R"(},
    {"name": "Labelled", "components": [{"type": "Button", "anchoredPosition": [0, 200], "size": [200, 80],
        "onClick": [{"target": "/Log:Clicks", "call": "Hit", "arg": "Labelled"}]}],
      "children": [{"name": "Caption", "components": [{"type": "Image"}]}]},
    {"name": "Throttle", "components": [{"type": "Slider", "anchorMin": [1, 0], "anchorMax": [1, 0],
        "anchoredPosition": [-100, 260], "size": [100, 400]}]},
    {"name": "Steer", "components": [{"type": "Slider", "value": 0.5, "anchorMin": [0, 0], "anchorMax": [0, 0],
        "anchoredPosition": [300, 100], "size": [400, 100]}]},
    {"name": "Panel", "active": )" +
           (panelShown ? "true" : "false") + R"(, "components": [{"type": "Image",
        "anchorMin": [0.5, 0], "anchorMax": [1, 1], "size": [0, 0]}]}
  ]}
]})";
}

struct Fixture {
    Harness h{registerClickTypes};
    // The Clicks type is registered when h is built, before the scene that names it is loaded. A
    // constructor cannot use ASSERT_TRUE, so a failed load is reported but the test body still
    // runs.
    explicit Fixture(bool panel = false) { EXPECT_TRUE(h.load(screen(panel))); }
    std::vector<std::string>& log() { return h.comp<Clicks>("/Log").log; }
    vec2 center(const std::string& path) {
        return UiLayout::rectOf(h.obj(path), h.engine().input().screenSize).center();
    }
    // Tests run h.frames after sending touches and before looking at the outcome. The finger
    // number tells apart touches that are down at the same time.
    void touch(TouchPhase p, vec2 at, int finger = 0) { h.input().touch(p, at, finger); }
};

TEST(UiLayoutTest, AnchorsOffsetsAndSizesScaleWithTheScreen) {
    Fixture f;
    struct Case {
        vec2 screen;
        std::string path;
        vec2 min, max;
    };
    // At the reference size the numbers are the authored ones (Y up turned into pixels from the top).
    // At twice the size everything doubles.
    const std::vector<Case> cases = {
        {{1280, 720}, "/Canvas/Left", {50, 320}, {150, 400}},
        {{1280, 720}, "/Canvas/Throttle", {1130, 260}, {1230, 660}},
        {{1280, 720}, "/Canvas/Panel", {640, 0}, {1280, 720}},
        {{2560, 1440}, "/Canvas/Left", {100, 640}, {300, 800}},
        // A child with point anchors keeps its own size, centred on its parent.
        {{2560, 1440}, "/Canvas/Labelled/Caption", {1180, 220}, {1380, 420}},
    };
    // Left at 1280 x 720, worked through: its anchor is the left edge at half height, (0, 360),
    // and the offset moves the centre to (100, 360). Half of 100 x 80 on each side gives x 50 to
    // 150 and y 320 to 400.
    for (const Case& c : cases) {
        // The screen size is an argument here, so one loaded scene serves every case without
        // resizing the engine's own screen.
        ScreenRect r = UiLayout::rectOf(f.h.obj(c.path), c.screen);
        EXPECT_NEAR(r.min.x, c.min.x, 0.01f) << c.path << " at " << c.screen.x;
        EXPECT_NEAR(r.min.y, c.min.y, 0.01f) << c.path << " at " << c.screen.x;
        EXPECT_NEAR(r.max.x, c.max.x, 0.01f) << c.path << " at " << c.screen.x;
        EXPECT_NEAR(r.max.y, c.max.y, 0.01f) << c.path << " at " << c.screen.x;
    }
    // Twice as wide and the same height: the blend of both axes' scales is sqrt(2).
    EXPECT_NEAR(Canvas::scaleFor({2560, 720}, {1280, 720}, 0.5f), 1.41421f, 1e-4f);
    // A blend of 1 follows the height alone, and 720 / 720 is 1 however wide the screen is.
    EXPECT_NEAR(Canvas::scaleFor({2560, 720}, {1280, 720}, 1.f), 1.f, 1e-6f);
    // A screen without width falls back to a scale of 1 instead of shrinking everything to
    // nothing.
    EXPECT_EQ(Canvas::scaleFor({0, 720}, {1280, 720}, 0.5f), 1.f);
}

TEST(UiInputTest, ClickNeedsDownAndUpOverTheSameButton) {
    Fixture f;
    f.touch(TouchPhase::Began, f.center("/Canvas/Left"));
    f.touch(TouchPhase::Ended, f.center("/Canvas/Left"));
    f.h.frames(1);
    // Slid off before lifting: no click. Down on empty screen and up on a button: no click either.
    f.touch(TouchPhase::Began, f.center("/Canvas/Left"));
    // No widget lies at (640, 500): Labelled ends at y 200, Steer at x 500, and Throttle begins at
    // x 1130.
    f.touch(TouchPhase::Moved, {640, 500});
    f.touch(TouchPhase::Ended, {640, 500});
    f.touch(TouchPhase::Began, {640, 500}, 1);
    f.touch(TouchPhase::Ended, f.center("/Canvas/Left"), 1);
    // A cancelled touch (the system took it) never clicks.
    f.touch(TouchPhase::Began, f.center("/Canvas/Right"), 2);
    f.touch(TouchPhase::Cancelled, f.center("/Canvas/Right"), 2);
    f.h.frames(1);
    // Only the first tap may log. Any of the three later gestures counting as a click would add an
    // entry.
    EXPECT_EQ(f.log(), (std::vector<std::string>{"Left"}));
}

TEST(UiInputTest, DrawOrderListFollowsTheTreeAndIsKeptWhileItStaysTheSame) {
    Fixture f(true);
    // This instance is separate from the engine's own, and the same one is asked throughout, so a
    // list it kept from an earlier call would show up as a stale answer.
    UiInput ui;
    const vec2 screen{1280, 720}, right = f.center("/Canvas/Right");
    EXPECT_EQ(ui.hitTest(f.h.scene(), right, screen), nullptr) << "under the panel's backdrop";
    const uint64_t version = f.h.scene().treeVersion();
    f.h.frames(3);
    EXPECT_EQ(f.h.scene().treeVersion(), version) << "frames that change nothing keep the list";
    f.h.obj("/Canvas/Panel").setActive(false);
    Widget* under = ui.hitTest(f.h.scene(), right, screen);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(&under->gameObject(), &f.h.obj("/Canvas/Right"));
    // A button made at run time over it takes the touch, until it is gone.
    GameObject& cover = f.h.obj("/Canvas").createChild("Cover");
    auto& b = cover.addComponent<Button>();
    // Same anchors, offset and size as Right, so the two rectangles coincide and only the draw
    // order decides. As the newest child of Canvas, the cover wins.
    b.anchorMin = b.anchorMax = {1, 0.5f};
    b.anchoredPosition = {-300, 0};
    b.size = {100, 80};
    EXPECT_EQ(ui.hitTest(f.h.scene(), right, screen), &b);
    b.raycastTarget = false;
    EXPECT_EQ(ui.hitTest(f.h.scene(), right, screen), under) << "a field read at each hit";
    b.raycastTarget = true;
    // b belongs to the cover, so it must not be used from here on. A frame runs before the next
    // hit test.
    f.h.scene().destroy(cover);
    f.h.frames(1);
    EXPECT_EQ(ui.hitTest(f.h.scene(), right, screen), under);
    EXPECT_EQ(UiInput::hit(f.h.scene(), right, screen), under) << "the same answer as a fresh walk";
}

TEST(UiInputTest, BackdropsSwallowTouchesAndCaptionsPassThemToTheirButton) {
    Fixture f(true);
    EXPECT_FALSE(f.h.press("/Canvas/Right")) << "the panel's backdrop lies over it";
    EXPECT_TRUE(f.h.press("/Canvas/Left"));
    f.h.obj("/Canvas/Panel").setActive(false);
    EXPECT_TRUE(f.h.press("/Canvas/Right"));
    // The caption image covers its whole button and takes the touch for it.
    EXPECT_TRUE(f.h.press("/Canvas/Labelled"));
    EXPECT_EQ(f.log(), (std::vector<std::string>{"Left", "Right", "Labelled"}));

    bool over = false;
    // (640, 700) is empty only because Panel was hidden above. It lies in the gap between Steer,
    // which ends at x 500, and Throttle, which begins at x 1130.
    EXPECT_EQ(UiInput::hit(f.h.scene(), {640, 700}, {1280, 720}, &over), nullptr);
    EXPECT_FALSE(over) << "empty screen is the world's";
    f.touch(TouchPhase::Began, f.center("/Canvas/Left"));
    f.touch(TouchPhase::Began, {640, 700}, 1);
    f.h.frames(1);
    // Neither finger has been lifted, so both touches are still listed, in the order they began:
    // the one on Left first, the one on empty screen second.
    ASSERT_EQ(f.h.engine().input().touches.size(), 2u);
    EXPECT_TRUE(f.h.engine().input().touches[0].overUi);
    EXPECT_FALSE(f.h.engine().input().touches[1].overUi);
}

TEST(UiInputTest, TwoFingersWorkTwoSlidersAndLiftingReleasesOnlyItsOwn) {
    Fixture f;
    auto& throttle = f.h.comp<Slider>("/Canvas/Throttle");
    auto& steer = f.h.comp<Slider>("/Canvas/Steer");
    int released = 0;
    steer.releaseListeners.push_back([&] { ++released; });
    const vec2 screen = f.h.engine().input().screenSize;
    f.touch(TouchPhase::Began, UiInput::sliderPoint(throttle, 0.3f, screen), 1);
    f.touch(TouchPhase::Began, UiInput::sliderPoint(steer, 0.5f, screen), 2);
    f.h.frames(1);
    EXPECT_NEAR(throttle.value(), 0.3f, 1e-4f);
    // Moving a finger past the end of its slider holds the value at the end.
    f.touch(TouchPhase::Moved, UiInput::sliderPoint(steer, 0.9f, screen), 2);
    // Screen Y grows downwards, so -2000 puts the finger far above the throttle, which spans y 260
    // to 660. The slider keeps following the finger out there and stops at 1 instead of staying at
    // 0.7.
    f.touch(TouchPhase::Moved, UiInput::sliderPoint(throttle, 0.7f, screen) + vec2(0, -2000), 1);
    f.h.frames(1);
    EXPECT_NEAR(steer.value(), 0.9f, 1e-4f);
    EXPECT_EQ(throttle.value(), 1.f);
    EXPECT_TRUE(f.h.engine().ui().held(throttle));
    f.touch(TouchPhase::Ended, UiInput::sliderPoint(steer, 0.9f, screen), 2);
    f.h.frames(1);
    // Finger 1 is still down on the throttle, so lifting finger 2 must release steer once and
    // leave the throttle held.
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(f.h.engine().ui().held(steer));
    EXPECT_TRUE(f.h.engine().ui().held(throttle));
}

TEST(UiInputTest, HiddenDisabledAndLockedControlsTakeNothing) {
    Fixture f;
    // Three different ways to switch a control off: a flag on the button, a disabled component and
    // an inactive object. Each must refuse input, and Steer must keep its authored 0.5.
    f.h.comp<Button>("/Canvas/Left").interactable = false;
    f.h.comp<Slider>("/Canvas/Steer").setEnabled(false);
    f.h.obj("/Canvas/Right").setActive(false);
    EXPECT_FALSE(f.h.press("/Canvas/Left"));
    EXPECT_FALSE(f.h.press("/Canvas/Right"));
    EXPECT_FALSE(f.h.drag("/Canvas/Steer", 0.1f));
    EXPECT_EQ(f.h.comp<Slider>("/Canvas/Steer").value(), 0.5f);
    EXPECT_TRUE(f.log().empty());
    // A control destroyed while a finger holds it lets go quietly.
    ASSERT_TRUE(f.h.drag("/Canvas/Throttle", 0.5f));
    f.h.scene().destroy(f.h.obj("/Canvas/Throttle"));
    f.h.frames(1);
    // The lift arrives one frame after the slider is gone, at the top edge of where it stood. The
    // check that follows is that neither the frame nor the late event logs an error.
    f.touch(TouchPhase::Ended, {1180, 260}, 10);
    f.h.frames(1);
    EXPECT_TRUE(f.h.errorLines().empty());
}

}  // namespace
