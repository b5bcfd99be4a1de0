/*
 * Tests the autopilot's human mode in stages: the delay that holds back what is seen, a driver in
 * a loaded gameplay scene, and the reader that turns a scene into a view. The scene tests share
 * Level, which loads a layout, adds the pilot and keeps its own clock. They change what the screen
 * shows, step frames until a condition holds and compare times with the reaction time. Speed and
 * layout are static, so Level resets them before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "level/Autopilot.h"
#include "level/GameManager.h"
#include "level/ScreenReader.h"
#include "level/TimeSystem.h"
#include "level/VehicleControls.h"
#include "menus/LevelSelection.h"
#include "platform/media/Camera.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "route/CrossFunctionality.h"
#include "route/TurnSymbol.h"
#include "support/GameStatics.h"
#include "tests/support/Harness.h"

namespace {

constexpr int kGameplay = 5;
constexpr float kFrame = 1.f / 60.f;

// A change on the screen reaches the driver exactly a reaction time later, never earlier.
TEST(Reaction, HandsOnEachLookAReactionTimeLate) {
    // Looks come every 0.025 s from 0 to 3 s. The delay is 32 looks long, so looks 32 to 120 have
    // something to hand on: 89 checks. The lamp turns green at 1.0 and must be seen green from
    // 1.8.
    Reaction r(0.8);
    int checked = 0;
    for (int i = 0; i <= 120; ++i) {
        const double now = i * 0.025;
        ScreenView v;
        v.at = now;
        v.lamp = now < 1.0 ? ScreenView::Red : ScreenView::Green;
        r.see(v);
        const ScreenView* seen = r.seen(now);
        if (now < 0.8 - 1e-9) {
            EXPECT_EQ(seen, nullptr) << now;
            continue;
        }
        ASSERT_NE(seen, nullptr) << now;
        EXPECT_NEAR(seen->at, now - 0.8, 1e-9);
        EXPECT_EQ(seen->lamp, now < 1.8 - 1e-9 ? ScreenView::Red : ScreenView::Green) << now;
        ++checked;
    }
    EXPECT_EQ(checked, 89);
}

struct Level {
    Harness h;
    Autopilot* pilot = nullptr;
    VehicleControls* controls = nullptr;
    GameManager* manager = nullptr;
    double t = 0;

    explicit Level(int layout) {
        resetGameStatics();
        LevelSelection::current_level = layout;
        if (!h.loadBuild(kGameplay)) {
            // A constructor can't use ASSERT, which returns from the function. A failed load
            // leaves pilot null instead, and each test asserts on that before going on.
            ADD_FAILURE() << "the gameplay scene did not load";
            return;
        }
        pilot = &h.scene().createObject("Autopilot").addComponent<Autopilot>();
        pilot->human = true;
        controls = &h.comp<VehicleControls>("/EventHandling");
        manager = &h.comp<GameManager>("/EventHandling");
    }
    ~Level() { resetGameStatics(); }
    void frame() {
        h.frames(1, kFrame);
        t += kFrame;
    }
    float throttle() const { return controls->speed ? controls->speed->value() : -1; }
    float steering() const { return controls->steer ? controls->steer->value() : -1; }
    // Lights one of the three lamps by index; a negative index hides the indicator and puts all
    // three out.
    void lamp(int lit) {
        GameObject& ui = h.obj("/Canvas/Signal");
        ui.setActive(lit >= 0);
        for (int i = 0; i < 3; ++i) ui.child(static_cast<size_t>(i))->setActive(i == lit);
    }
    // Runs until `done` holds, at most `limit` seconds; the time it first held, or -1.
    double until(const std::function<bool()>& done, double limit) {
        // The condition is tested before the first frame too, so one that already holds returns
        // the current time without stepping. The limit is fixed on entry, as frame() moves t.
        for (double end = t + limit; t < end; frame())
            if (done()) return t;
        // The last frame reaches the limit and ends the loop untested, so it gets its check here.
        return done() ? t : -1;
    }
};

// Standing at a shown light, the driver moves off on green only, a reaction time after it
// lights; red and amber keep it standing however long they show.
TEST(HumanDriver, MovesOffOnlyOnGreenAReactionTimeLate) {
    Level l(1);
    ASSERT_NE(l.pilot, nullptr);
    l.lamp(ScreenView::Red);
    EXPECT_EQ(l.until([&] { return l.throttle() > 0 || VehicleControls::move_speed != 0; }, 4), -1);
    l.lamp(ScreenView::Amber);
    EXPECT_EQ(l.until([&] { return l.throttle() > 0 || VehicleControls::move_speed != 0; }, 3), -1);
    l.lamp(ScreenView::NoLamp);
    l.frame();
    l.lamp(ScreenView::Red);  // a blink of no indicator, shorter than anything the driver acts on
    EXPECT_EQ(l.until([&] { return l.throttle() > 0; }, 2), -1);

    l.lamp(ScreenView::Green);
    // Taken before any frame has shown the green, so the upper bound below allows three frames,
    // 0.05 s, for seeing it and moving the slider.
    const double green = l.t;
    const double off = l.until([&] { return l.throttle() > 0; }, 3);
    ASSERT_GE(off, 0) << "never moved off on green";
    EXPECT_GE(off - green, Autopilot::kReactionSeconds - 1e-6);
    EXPECT_LE(off - green, Autopilot::kReactionSeconds + 3 * kFrame);
    // The speed may follow the slider by some frames, so this waits for it; if it stays 0, the
    // next check fails.
    l.until([&] { return VehicleControls::move_speed > 0; }, 1);
    EXPECT_FLOAT_EQ(VehicleControls::move_speed, VehicleControls::kUnitsPerStep * Autopilot::kCautiousStep);
}

// Each kind of sign changes what the driver does a reaction time after it shows, not before.
TEST(HumanDriver, ActsOnEachSignAReactionTimeLate) {
    struct Case {
        const char* name;
        std::function<void(Level&)> show;
        std::function<bool(Level&)> visible;  // on the screen after a frame
        std::function<bool(Level&)> acted;
    };
    // The inner lambda copies i because it outlives the call to arrow.
    auto arrow = [](int i) {
        return
            [i](Level& l) { return l.controls->turn_symbol->turn_images[static_cast<size_t>(i)]->activeInHierarchy(); };
    };
    const Case cases[] = {
        {"left arrow", [](Level& l) { l.controls->turn_symbol->symbolHandling(true, 0); }, arrow(0),
         [](Level& l) { return l.steering() < 0.5f; }},
        {"right arrow", [](Level& l) { l.controls->turn_symbol->symbolHandling(true, 1); }, arrow(1),
         [](Level& l) { return l.steering() > 0.5f; }},
        {"slow down line", [](Level& l) { l.h.obj("/Canvas/Tutorial/SpeedDown").setActive(true); },
         [](Level& l) { return l.h.obj("/Canvas/Tutorial/SpeedDown").activeInHierarchy(); },
         [](Level& l) { return l.throttle() < 0.4f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level l(1);
        ASSERT_NE(l.pilot, nullptr);
        // Driving at the cautious step, on the straight before anything happens.
        ASSERT_GE(l.until([&] { return VehicleControls::move_speed > 0; }, 2), 0);
        l.until([] { return false; }, 0.3);
        ASSERT_FLOAT_EQ(VehicleControls::move_speed, VehicleControls::kUnitsPerStep * Autopilot::kCautiousStep);
        // If the reaction were already there, the time measured below would mean nothing.
        ASSERT_FALSE(c.acted(l));
        c.show(l);
        l.frame();
        // Timing starts when the sign is really on screen, not when it was asked for, so a delay
        // in showing it isn't counted as reaction.
        const double shown = l.until([&] { return c.visible(l); }, 1);
        ASSERT_GE(shown, 0) << "never on screen";
        const double acted = l.until([&] { return c.acted(l); }, 3);
        ASSERT_GE(acted, 0) << "never reacted";
        EXPECT_GE(acted - shown, Autopilot::kReactionSeconds - 1e-6);
        EXPECT_LE(acted - shown, Autopilot::kReactionSeconds + 3 * kFrame);
    }
}

// A whole level played the human way keeps to the cautious step, and wins.
TEST(HumanDriver, PlaysALevelNeverAboveTheCautiousStep) {
    Level l(1);
    ASSERT_NE(l.pilot, nullptr);
    const float clock = l.h.comp<TimeSystem>("/EventHandling").time;
    float fastest = 0;
    // The condition doubles as a hook run before each step: it records the top speed, with abs so
    // that reversing counts too. The limit is the level's own time plus 5 s, so a run that uses up
    // its clock can still finish.
    l.until(
        [&] {
            fastest = std::max(fastest, std::abs(VehicleControls::move_speed));
            return l.pilot->finished();
        },
        clock + 5);
    std::string story;
    for (const auto& line : l.pilot->lines()) story += line + "\n";
    EXPECT_TRUE(l.pilot->completed()) << story;
    // A bus that stood still would pass the upper bound, so some movement is required.
    EXPECT_GT(fastest, 0);
    EXPECT_LE(fastest, VehicleControls::kUnitsPerStep * Autopilot::kCautiousStep);
}

}  // namespace

namespace {

// The screen reader sees a crossing bus only where the driving camera shows it, and the
// indicator's lamp only while the indicator is up.
TEST(ScreenReader, SeesOnlyWhatTheScreenShows) {
    Level l(8);
    ASSERT_NE(l.pilot, nullptr);
    l.frame();
    const Camera* cam = Camera::main(l.h.scene());
    ASSERT_NE(cam, nullptr);
    auto buses = l.h.scene().findObjectsOfType<CrossFunctionality>();
    ASSERT_FALSE(buses.empty());
    GameObject& bus = buses.front()->gameObject();
    // Taken once: no frame runs after this, so the camera stays put while the bus is moved around
    // it.
    const vec3 eye = cam->gameObject().position(), ahead = cam->gameObject().forward(),
               side = cam->gameObject().right();
    // The hidden case shares its point with the first, so just the active flag differs. The one to
    // the side stands 80 across for 10 ahead, about 83 degrees off the view's axis.
    const struct {
        const char* where;
        vec3 at;
        bool active, seen;
    } cases[] = {
        {"ahead", eye + ahead * 40.f, true, true},
        {"ahead, hidden", eye + ahead * 40.f, false, false},
        {"behind", eye - ahead * 40.f, true, false},
        {"far to the side", eye + ahead * 10.f + side * 80.f, true, false},
        {"past the far plane", eye + ahead * (cam->farClip + 50.f), true, false},
    };
    const vec2 screen{1280, 720};
    for (const auto& c : cases) {
        bus.setActive(c.active);
        bus.setPosition(c.at);
        ScreenReader eyes;
        const ScreenView v = eyes.look(l.h.scene(), *l.manager, *l.controls, screen, 0);
        // Other buses may be in view, so the moved one is matched by its object's address.
        const bool seen = std::any_of(v.buses.begin(), v.buses.end(), [&](const auto& s) { return s.key == &bus; });
        EXPECT_EQ(seen, c.seen) << c.where;
    }

    ScreenReader eyes;
    l.h.obj("/Canvas/Signal").child(1)->setActive(true);  // a lamp lit under a hidden indicator
    EXPECT_EQ(eyes.look(l.h.scene(), *l.manager, *l.controls, screen, 0).lamp, ScreenView::NoLamp);
    l.lamp(ScreenView::Amber);
    EXPECT_EQ(eyes.look(l.h.scene(), *l.manager, *l.controls, screen, 0).lamp, ScreenView::Amber);
}

}  // namespace
