// The menu's demo headless: the idle count, when it may start, the autopilot's level on a
// sandboxed store, and the way back to the menu.
#include <gtest/gtest.h>


#include <chrono>
#include <set>
#include <thread>

#include "level/Autopilot.h"
#include "menus/AttractMode.h"
#include "menus/DemoFingers.h"
#include "menus/IdleTimer.h"
#include "menus/LevelSelection.h"
#include "platform/core/Scene.h"
#include "platform/services/ProgressStore.h"
#include "support/GameStatics.h"
#include "support/StoreRows.h"
#include "tests/support/Harness.h"

namespace {

TEST(IdleTimer, CountsOnlyQuietFramesAtRest) {
    struct Frame {
        float dt;
        bool input, atRest;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        int firesAt;  // index of the frame that reaches the time; -1 never
    };
    const std::vector<Case> cases = {
        {"quiet", {{10, false, true}, {10, false, true}, {10, false, true}, {10, false, true}}, 2},
        {"input starts the count again", {{20, false, true}, {1, true, true}, {20, false, true}, {10, false, true}}, 3},
        {"busy starts it again", {{25, false, true}, {1, false, false}, {25, false, true}, {5, false, true}}, 3},
        {"a broken clock counts nothing", {{29, false, true}, {NAN, false, true}, {0.5f, false, true}}, -1},
        {"never while busy", {{40, false, false}, {40, false, false}}, -1},
    };
    for (const Case& c : cases) {
        IdleTimer t(30);
        int fired = -1, times = 0;
        for (size_t i = 0; i < c.frames.size(); ++i)
            if (t.tick(c.frames[i].dt, c.frames[i].input, c.frames[i].atRest)) fired = static_cast<int>(i), ++times;
        EXPECT_EQ(fired, c.firesAt) << c.name;
        EXPECT_LE(times, 1) << c.name << ": fires once per quiet spell";
    }
}

TEST(IdleTimer, EveryDeviceCountsAsInput) {
    InputFrame none;
    EXPECT_FALSE(IdleTimer::anyInput(none));
    InputFrame f1, f2, f3, f4, drift;
    f1.touches.push_back({});
    f2.keysDown.push_back(Key::Space);
    f3.padDown.push_back(PadButton::A);
    f4.axes[static_cast<int>(PadAxis::LeftX)] = -0.8f;
    drift.axes[static_cast<int>(PadAxis::LeftY)] = 0.1f;
    for (const InputFrame* f : {&f1, &f2, &f3, &f4}) EXPECT_TRUE(IdleTimer::anyInput(*f));
    EXPECT_FALSE(IdleTimer::anyInput(drift));
}

// The demo's driver with fingers for hands, on every level: a control it cannot reach by touch
// (covered, hidden, out of place) would leave it stuck.
TEST(DemoFingers, TheAutopilotCompletesEveryLevelByTouchAlone) {
    for (int level = 0; level < 20; ++level) {
        resetGameStatics();
        auto fingers = std::make_shared<DemoFingers>();
        Harness h({}, {}, [&](EngineConfig& c) { c.inputFilter = fingers; });
        LevelSelection::selectGlobalLevel(level);
        h.engine().store().setInt("LevelNumber", level);
        ASSERT_TRUE(h.loadBuild(AttractMode::kGameplayScene));
        Autopilot& pilot = h.scene().createObject("Autopilot").addComponent<Autopilot>();
        pilot.hands = fingers.get();
        for (int i = 0; i < 60 * 600 && !pilot.finished(); ++i) h.frames(1);
        EXPECT_TRUE(pilot.completed()) << "level " << level << ": " << pilot.failure();
    }
    resetGameStatics();
}

class Attract : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameStatics();
        store().setInt("Cash", 1234);
        store().setInt("LevelNumber", 0);
        ASSERT_TRUE(h.loadBuild(AttractMode::kMainMenuScene));
        h.frames(2);
        // A fresh store's menu opens on the daily reward; "Later" puts it away for this visit.
        if (h.obj("/Canvas/DailyReward").activeInHierarchy()) {
            ASSERT_TRUE(h.press("/Canvas/DailyReward/Card/Later"));
        }
        h.frames(1);
        ASSERT_TRUE(AttractMode::menuAtRest(h.scene()));
        h.engine().addOverlay(attract);
    }
    void TearDown() override { resetGameStatics(); }
    ProgressStore& store() { return h.engine().store(); }
    int scene() { return h.engine().scenes().currentIndex(); }
    // Frames until the gameplay scene is on show with the demo's driver in it; the loading
    // scene parses the level in the background, which takes time on the wall clock.
    Autopilot* untilDriving() {
        for (int i = 0; i < 6000; ++i) {
            h.frames(1);
            if (scene() == AttractMode::kLoadingScene) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (scene() == AttractMode::kGameplayScene)
                if (auto* p = h.scene().findObjectOfType<Autopilot>()) return p;
        }
        ADD_FAILURE() << "the demo's level did not come";
        return nullptr;
    }

    std::shared_ptr<DemoFingers> fingers = std::make_shared<DemoFingers>();
    Harness h{{}, {}, [this](EngineConfig& c) { c.inputFilter = fingers; }};
    AttractMode attract{h.engine(), fingers};
};

TEST_F(Attract, StartsAfterHalfAMinuteAndAKeyBringsTheMenuBackAtOnce) {
    const auto before = storeFileRows(store().file());
    h.seconds(AttractMode::kIdleSeconds - 0.5);
    EXPECT_FALSE(attract.playing());
    EXPECT_EQ(scene(), AttractMode::kMainMenuScene);
    h.seconds(1);
    EXPECT_TRUE(attract.playing());
    EXPECT_TRUE(store().isSandboxed());
    Autopilot* pilot = untilDriving();
    ASSERT_TRUE(pilot);
    EXPECT_EQ(attract.level(), 0) << "only level 0 is unlocked";
    EXPECT_NE(pilot->hands, nullptr) << "its moves are fingers on the input device";
    h.seconds(8);
    EXPECT_FALSE(pilot->lines().empty()) << "the autopilot drives";

    h.input().keyDown(Key::Space);
    h.frames(1);
    EXPECT_EQ(scene(), AttractMode::kMainMenuScene) << "back in the frame of the key";
    h.frames(2);
    EXPECT_FALSE(attract.playing());
    EXPECT_FALSE(store().isSandboxed());
    EXPECT_EQ(storeFileRows(store().file()), before);
    EXPECT_EQ(store().getInt("Cash"), 1234);
}

TEST_F(Attract, APlayedLevelPaysNothingAndTheMenuComesBackByItself) {
    const auto before = storeFileRows(store().file());
    h.seconds(AttractMode::kIdleSeconds + 0.1);
    Autopilot* pilot = untilDriving();
    ASSERT_TRUE(pilot);
    Ref<Autopilot> alive = pilot;
    for (int i = 0; i < 60 * 300 && alive && !alive->finished(); ++i) h.frames(1);
    // Every move a touch through the device, hit-tested as a player's.
    ASSERT_TRUE(alive && alive->completed()) << (alive ? alive->failure() : "the level went away");
    // The level paid its cash and opened the next one, on the sandbox only.
    EXPECT_EQ(store().getInt("Cash"), 1234 + 5000);
    EXPECT_EQ(store().getInt("LevelNumber"), 1);
    h.seconds(AttractMode::kEndSeconds + 0.5);
    EXPECT_EQ(scene(), AttractMode::kMainMenuScene);
    h.frames(2);
    EXPECT_FALSE(attract.playing());
    EXPECT_EQ(store().getInt("Cash"), 1234);
    EXPECT_EQ(store().getInt("LevelNumber"), 0);
    EXPECT_EQ(storeFileRows(store().file()), before);
}

TEST_F(Attract, ATouchEndsItAndNoControlOfTheLevelTakesIt) {
    h.seconds(AttractMode::kIdleSeconds + 0.1);
    ASSERT_TRUE(untilDriving());
    h.tap(640, 360);
    EXPECT_EQ(scene(), AttractMode::kMainMenuScene);
    h.frames(2);
    // The menu opens on the daily reward again, a dialogue: no demo over it.
    ASSERT_TRUE(h.obj("/Canvas/DailyReward").activeInHierarchy());
    h.seconds(AttractMode::kIdleSeconds + 5);
    ASSERT_FALSE(attract.playing());
    ASSERT_TRUE(h.press("/Canvas/DailyReward/Card/Later"));
    // A pad button ends the next demo too.
    h.seconds(AttractMode::kIdleSeconds + 0.5);
    ASSERT_TRUE(untilDriving());
    h.input().padDown(PadButton::A);
    h.frames(1);
    EXPECT_EQ(scene(), AttractMode::kMainMenuScene);
}

TEST_F(Attract, InputAndOpenDialoguesKeepItAway) {
    h.seconds(20);
    h.input().keyDown(Key::Down);
    h.frames(1);
    h.seconds(20);
    EXPECT_FALSE(attract.playing()) << "the key started the count again";
    ASSERT_TRUE(h.press("/Canvas/MainPanel/Help"));
    h.seconds(AttractMode::kIdleSeconds + 5);
    EXPECT_FALSE(attract.playing()) << "not while the help is open";
    ASSERT_TRUE(h.press("/Canvas/HelpPanel/Close"));
    h.seconds(AttractMode::kIdleSeconds + 0.1);
    EXPECT_TRUE(attract.playing());
}

TEST_F(Attract, PlaysOnlyUnlockedLevels) {
    // Leave the menu, unlock three levels, and come back to it.
    store().setInt("LevelNumber", 2);
    std::set<int> seen;
    for (int round = 0; round < 8; ++round) {
        h.seconds(AttractMode::kIdleSeconds + 0.1);
        ASSERT_TRUE(attract.playing());
        seen.insert(attract.level());
        h.input().keyDown(Key::Space);
        h.frames(3);
        ASSERT_FALSE(attract.playing());
        if (h.obj("/Canvas/DailyReward").activeInHierarchy()) {
            ASSERT_TRUE(h.press("/Canvas/DailyReward/Card/Later"));
        }
    }
    EXPECT_GE(*seen.begin(), 0);
    EXPECT_LE(*seen.rbegin(), 2);
    EXPECT_GT(seen.size(), 1u) << "a random level, not always the same";
}

// Fingers the engine's frames never read would leave the demo's bus standing: said at once.
TEST(AttractModeSetUp, FingersOutsideTheEnginesInputFilterAreAnError) {
    resetGameStatics();
    Harness h;
    { AttractMode attract{h.engine(), std::make_shared<DemoFingers>()}; }
    { AttractMode attract{h.engine(), nullptr}; }
    ASSERT_EQ(h.errorLines().size(), 2u);
    EXPECT_EQ(h.errorLines().back(), "AttractMode: its fingers are not the engine's input filter");
}

}  // namespace
