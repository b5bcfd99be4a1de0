// The gameplay screen as shipped: what it tells the player about the stops and the bays, help
// that holds the level, and controls that stay apart and within reach at any window shape.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "level/GameManager.h"
#include "level/TimeSystem.h"
#include "level/VehicleControls.h"
#include "menus/LevelSelection.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"
#include "support/GameStatics.h"
#include "support/StopPlacer.h"
#include "tests/support/Harness.h"

namespace {

constexpr int kGameplay = 5;
const char* const kThrottle = "/Canvas/Controls/Driving/Speed";
const char* const kDriving = "/Canvas/Controls/Driving";
const char* const kDoorOpen = "/Canvas/Controls/Station/DoorOpen";
const char* const kDoorClose = "/Canvas/Controls/Station/DoorClose";
const char* const kBoard = "/Canvas/NextStop";
const char* const kBoardText = "/Canvas/NextStop/Label";

class GameplayScreen : public ::testing::Test {
protected:
    void SetUp() override { resetGameStatics(); }
    void TearDown() override { resetGameStatics(); }

    void load(int layout, int mode = 0) {
        LevelSelection::current_level = layout;
        LevelSelection::mode = mode;
        ASSERT_TRUE(h.loadBuild(kGameplay));
        h.frames(1);
    }
    template <class F>
    bool runUntil(F cond, double limit) {
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            if (cond()) return true;
            h.frames(1);
        }
        return cond();
    }
    bool shown(const std::string& path) { return h.obj(path).activeInHierarchy(); }
    GameManager& gm() { return h.comp<GameManager>("/EventHandling"); }
    std::string board() { return shown(kBoard) ? h.comp<Text>(kBoardText).text : std::string("(hidden)"); }
    // The throttle at step n, as a finger leaves it in the middle of the notch.
    void throttle(int n) { ASSERT_TRUE(h.drag(kThrottle, n == 0 ? 0.f : (n + 0.5f) / 10.f)); }

    // Just short of the next bay at step 2, until the bay takes the stop.
    void arrive() {
        ASSERT_TRUE(stops::placeBeforeNextBay(h.scene(), 14));
        throttle(2);
        ASSERT_TRUE(runUntil([&] { return shown(kDoorOpen); }, 15)) << "the bay did not take the stop";
    }

    Harness h;
};

// Each layout's stops, counted from 1 at its start, at each arrival (the stop after this one)
// and when the bus drives on; the board says nothing once the last stop is reached, and closing
// the doors there ends the level, so the count is the route's own.
class NextStop : public GameplayScreen, public ::testing::WithParamInterface<int> {};

TEST_P(NextStop, NamesTheStopOfThisRouteTheBusHeadsFor) {
    const int global = GetParam();
    load(global % 10, global < 10 ? 0 : 10);
    EXPECT_EQ(board(), "Next stop: station 1");
    h.seconds(5);
    EXPECT_EQ(board(), "(hidden)") << "the board shows for a few seconds";
    for (int stop = 1; stop < 12; ++stop) {
        SCOPED_TRACE("stop " + std::to_string(stop));
        ASSERT_NO_FATAL_FAILURE(arrive());
        const bool last = stops::nextBay(h.scene()) == nullptr;
        EXPECT_EQ(board(), last ? "(hidden)" : "Next stop: station " + std::to_string(stop + 1));
        ASSERT_TRUE(h.press(kDoorOpen));
        ASSERT_TRUE(runUntil([&] { return shown(kDoorClose); }, 90)) << "no passenger came";
        ASSERT_TRUE(h.press(kDoorClose));
        if (last) {
            EXPECT_TRUE(h.obj("/Canvas/Dialogues").child(1)->activeSelf()) << "the last stop completes the level";
            EXPECT_GE(stop, 2);
            return;
        }
        ASSERT_TRUE(runUntil([&] { return shown(kDriving); }, 2));
        EXPECT_EQ(board(), "Next stop: station " + std::to_string(stop + 1));
    }
    FAIL() << "no last stop";
}
INSTANTIATE_TEST_SUITE_P(Layouts, NextStop, ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// The parking hint names a speedometer reading; the bay takes a stop exactly at the readings
// below it, at every throttle step.
TEST_F(GameplayScreen, TheParkHintAndTheBayAgreeInTheSpeedometersUnit) {
    load(1);
    gm().Instructions(1);
    std::smatch m;
    const std::string hint = h.comp<Text>("/Canvas/Instructions").text;
    ASSERT_TRUE(std::regex_search(hint, m, std::regex("Below ([0-9]+) KMH To Park"))) << hint;
    const int limit = std::stoi(m[1]);
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("throttle step " + std::to_string(n));
        Harness fresh;
        resetGameStatics();
        LevelSelection::current_level = 1;
        ASSERT_TRUE(fresh.loadBuild(kGameplay));
        fresh.frames(1);
        ASSERT_TRUE(stops::placeBeforeNextBay(fresh.scene(), 14));
        ASSERT_TRUE(fresh.drag(kThrottle, (n + 0.5f) / 10.f));
        fresh.frames(2);
        const int reading = std::stoi(fresh.comp<Text>("/Canvas/Controls/Driving/SpeedText").text);
        GameObject& bus = *fresh.scene().findWithTag("Bus");
        const vec3 from = bus.position();
        bool taken = false;
        for (int f = 0; f < 60 * 10 && !taken && glm::distance(bus.position(), from) < 40; ++f) {
            fresh.frames(1);
            taken = fresh.obj(kDoorOpen).activeInHierarchy();
        }
        EXPECT_EQ(taken, reading < limit) << "reading " << reading << ", hint " << hint;
        EXPECT_EQ(reading, 24 * n);
    }
}

// Help from its button or F1 holds the level where it is; closing it (button, F1 or Esc) lets
// it run on.
TEST_F(GameplayScreen, HelpHoldsTheLevelUntilItIsClosed) {
    struct Case {
        const char* open;
        const char* close;
    };
    const Case cases[] = {{"button", "button"}, {"F1", "F1"}, {"F1", "Escape"}, {"button", "F1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " then " + c.close);
        Harness fresh;
        resetGameStatics();
        LevelSelection::current_level = 1;
        ASSERT_TRUE(fresh.loadBuild(kGameplay));
        fresh.frames(1);
        ASSERT_TRUE(fresh.drag(kThrottle, 0.25f));
        fresh.seconds(1);
        auto key = [&](Key k) {
            fresh.input().keyDown(k);
            fresh.frames(1);
            fresh.input().keyUp(k);
            fresh.frames(1);
        };
        TimeSystem& clock = fresh.comp<TimeSystem>("/EventHandling");
        GameObject& bus = *fresh.scene().findWithTag("Bus");
        if (std::string(c.open) == "button")
            ASSERT_TRUE(fresh.press("/Canvas/Controls/Top/Help"));
        else
            key(Key::F1);
        ASSERT_TRUE(fresh.obj("/Canvas/Dialogues/Help").activeInHierarchy());
        EXPECT_EQ(fresh.engine().timeScale(), 0);
        EXPECT_FALSE(fresh.obj("/Canvas/Controls").activeSelf()) << "nothing is driven under the help";
        const float left = clock.time;
        const std::string timer = fresh.comp<Text>("/Canvas/Timer").text;
        const vec3 at = bus.position();
        fresh.seconds(3);
        EXPECT_EQ(clock.time, left) << "the countdown stands still";
        EXPECT_EQ(fresh.comp<Text>("/Canvas/Timer").text, timer);
        EXPECT_EQ(bus.position(), at);

        if (std::string(c.close) == "button")
            ASSERT_TRUE(fresh.press("/Canvas/Dialogues/Help/Close"));
        else
            key(std::string(c.close) == "F1" ? Key::F1 : Key::Escape);
        EXPECT_FALSE(fresh.obj("/Canvas/Dialogues/Help").activeInHierarchy());
        EXPECT_EQ(fresh.engine().timeScale(), 1);
        EXPECT_TRUE(fresh.obj("/Canvas/Controls").activeSelf());
        EXPECT_FALSE(fresh.obj("/Canvas/Dialogues/Pause").activeSelf()) << "closing help is not a pause";
        fresh.seconds(2);
        EXPECT_NEAR(clock.time, left - 2, 0.1);
        EXPECT_GT(glm::distance(bus.position(), at), 5.f);
        EXPECT_FLOAT_EQ(fresh.comp<Slider>(kThrottle).value(), 0.25f);
    }
}

// The last-level dialogue's "Close" leaves the finished level frozen.
TEST_F(GameplayScreen, ClosingTheLastLevelDialogueDoesNotRestartTime) {
    load(9, 10);
    gm().ActivePanel(1);
    ASSERT_TRUE(h.obj("/Canvas/Dialogues/LastLevel").activeSelf());
    ASSERT_TRUE(h.press("/Canvas/Dialogues/LastLevel/Close"));
    EXPECT_FALSE(h.obj("/Canvas/Dialogues/LastLevel").activeSelf());
    EXPECT_EQ(h.engine().timeScale(), 0);
    EXPECT_FALSE(h.obj("/Canvas/Controls").activeSelf());
}

// Window sizes from 800 x 400 to 2560 x 1440: 4:3, 5:4, 16:9, 16:10, 21:9, and the short, wide
// and tall corners.
const vec2 kWindows[] = {{800, 400},  {800, 600},   {1024, 768},  {1280, 1024}, {1280, 720},
                         {1366, 768}, {1920, 1080}, {1920, 1200}, {2560, 1080}, {2560, 1440},
                         {1280, 400}, {2560, 400},  {800, 1440},  {1440, 1440}, {1000, 500}};

std::string name(const vec2& s) {
    return std::to_string(static_cast<int>(s.x)) + "x" + std::to_string(static_cast<int>(s.y));
}

// The controls a finger can work now: buttons, sliders and links shown and interactable.
std::vector<Widget*> controls(Scene& scene) {
    std::vector<Widget*> out;
    auto usable = [](Widget* w) { return w && w->isActiveAndEnabled() && w->interactable; };
    for (Button* b : scene.findObjectsOfType<Button>())
        if (usable(b)) out.push_back(b);
    for (Slider* s : scene.findObjectsOfType<Slider>())
        if (usable(s)) out.push_back(s);
    for (RichText* t : scene.findObjectsOfType<RichText>())
        if (usable(t) && !t->links().empty()) out.push_back(t);
    return out;
}

// Whether a finger reaches the control anywhere: one under a panel's backdrop is out of play.
bool live(Scene& scene, Widget* w, vec2 screen) {
    ScreenRect r = UiLayout::rectOf(w->gameObject(), screen);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j)
            if (UiInput::hit(scene, r.min + r.size() * vec2((i + 0.5f) / 7, (j + 0.5f) / 7), screen) == w) return true;
    return false;
}

// Pairs of controls in play that share screen and meet there (the one on top takes the finger
// meant for the other); controls in play not wholly on the screen; and, when `reachable`,
// controls whose middle a finger cannot reach.
std::vector<std::string> layoutFaults(Scene& scene, vec2 screen, bool reachable) {
    std::vector<std::string> faults;
    std::vector<Widget*> all = controls(scene);
    std::erase_if(all, [&](Widget* w) {
        if (live(scene, w, screen)) return false;
        if (reachable) faults.push_back(w->gameObject().path() + " cannot be reached");
        return true;
    });
    for (size_t i = 0; i < all.size(); ++i) {
        ScreenRect a = UiLayout::rectOf(all[i]->gameObject(), screen);
        const std::string an = all[i]->gameObject().path();
        if (reachable && UiInput::hit(scene, a.center(), screen) != all[i])
            faults.push_back(an + " cannot be reached at its middle");
        if (a.min.x < -0.5f || a.min.y < -0.5f || a.max.x > screen.x + 0.5f || a.max.y > screen.y + 0.5f)
            faults.push_back(an + " is not wholly on the screen");
        for (size_t j = i + 1; j < all.size(); ++j) {
            ScreenRect b = UiLayout::rectOf(all[j]->gameObject(), screen);
            vec2 lo = glm::max(a.min, b.min), hi = glm::min(a.max, b.max);
            if (hi.x - lo.x <= 0.5f || hi.y - lo.y <= 0.5f) continue;
            // Where they meet, one of them takes the finger: a panel over both leaves neither.
            Widget* top = UiInput::hit(scene, (lo + hi) * 0.5f, screen);
            if (top == all[i] || top == all[j])
                faults.push_back(an + " and " + all[j]->gameObject().path() + " overlap");
        }
    }
    return faults;
}

void expectLaidOut(Scene& scene, const std::string& state, bool reachable = false) {
    for (vec2 s : kWindows) {
        std::vector<std::string> faults = layoutFaults(scene, s, reachable);
        for (const std::string& f : faults) ADD_FAILURE() << state << " at " << name(s) << ": " << f;
    }
}

// Every screen of every scene at every window size, and the gameplay screen in each of its
// states: driving in each camera view, at a stop, the doors open, and each panel open.
TEST_F(GameplayScreen, NoTwoControlsMeetAtAnyWindowSize) {
    for (int scene = 0; scene <= 4; ++scene) {
        Harness fresh;
        resetGameStatics();
        ASSERT_TRUE(fresh.loadBuild(scene));
        fresh.seconds(0.5);
        expectLaidOut(fresh.scene(), "scene " + std::to_string(scene));
    }

    load(1);
    for (int view = 0; view < 4; ++view) {
        expectLaidOut(h.scene(), "driving, camera view " + std::to_string(view), true);
        ASSERT_TRUE(h.press("/Canvas/Controls/Top/Camera"));
    }
    ASSERT_TRUE(h.press("/Canvas/Controls/Top/Camera"));  // the dashboard view, over the controls' corner
    ASSERT_TRUE(shown("/Canvas/Dashboard"));
    ASSERT_NO_FATAL_FAILURE(arrive());
    expectLaidOut(h.scene(), "at a stop in the dashboard view", true);
    ASSERT_TRUE(h.press(kDoorOpen));
    ASSERT_TRUE(runUntil([&] { return shown(kDoorClose); }, 90));
    expectLaidOut(h.scene(), "doors open", true);

    struct Panel {
        const char* state;
        std::function<void(GameManager&)> open;
    };
    const Panel panels[] = {
        {"paused", [](GameManager& g) { g.ControlsHandling("Pause"); }},
        {"help", [](GameManager& g) { g.ControlsHandling("Help"); }},
        {"complete with the gift", [](GameManager& g) { g.ActivePanel(1); }},
        {"failed", [](GameManager& g) { g.ActivePanel(2); }},
        {"last level",
         [](GameManager& g) {
             LevelSelection::current_level = 9, LevelSelection::mode = 10;
             g.ActivePanel(1);
         }},
        {"rate us over complete",
         [](GameManager& g) {
             LevelSelection::current_level = 2;
             g.ActivePanel(1);
         }},
        {"pop-up", [](GameManager& g) { g.gameplay_dialogues.get()->child(7)->setActive(true); }},
    };
    for (const Panel& p : panels) {
        Harness fresh;
        resetGameStatics();
        LevelSelection::current_level = 1;
        ASSERT_TRUE(fresh.loadBuild(kGameplay));
        fresh.frames(1);
        p.open(fresh.comp<GameManager>("/EventHandling"));
        fresh.frames(1);
        expectLaidOut(fresh.scene(), p.state);
    }
}

// At a short, wide window the pause key pauses and nothing else: the throttle stays where it
// was, before and after the panel.
TEST_F(GameplayScreen, EscapeOnAShortWideWindowOnlyPauses) {
    for (vec2 s : {vec2(1280, 400), vec2(2560, 400), vec2(800, 400)}) {
        SCOPED_TRACE(name(s));
        Harness fresh;
        resetGameStatics();
        LevelSelection::current_level = 1;
        fresh.input().setScreenSize(s);
        ASSERT_TRUE(fresh.loadBuild(kGameplay));
        fresh.frames(1);
        ASSERT_TRUE(fresh.drag(kThrottle, 0.25f));
        ASSERT_TRUE(fresh.release(kThrottle));
        for (int i = 0; i < 2; ++i) {
            fresh.input().keyDown(Key::Escape);
            fresh.frames(1);
            fresh.input().keyUp(Key::Escape);
            fresh.frames(1);
            EXPECT_FLOAT_EQ(fresh.comp<Slider>(kThrottle).value(), 0.25f) << "after Esc " << i + 1;
            EXPECT_EQ(fresh.obj("/Canvas/Dialogues/Pause").activeSelf(), i == 0);
        }
        EXPECT_EQ(fresh.engine().timeScale(), 1);
    }
}

}  // namespace
