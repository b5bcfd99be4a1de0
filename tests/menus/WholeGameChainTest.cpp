// From the consent dialogue through the main menu, the garage and the level map into a level
// and back out, on the scenes as shipped and a fresh store.
#include <gtest/gtest.h>

#include "support/GameStatics.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "level/Autopilot.h"
#include "level/VehicleControls.h"
#include "game/BusPaint.h"
#include "menus/BusSelection.h"
#include "menus/LevelSelection.h"
#include "menus/StringEx.h"
#include "platform/core/Scene.h"
#include "platform/media/Camera.h"
#include "platform/media/Material.h"
#include "platform/media/SpriteRenderer.h"
#include "platform/services/HeadlessAds.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "promotion/PluginsInitialization.h"
#include "tests/support/Harness.h"

namespace {

const char* const kThrottle = "/Canvas/Controls/Driving/Speed";
const char* const kSteer = "/Canvas/Controls/Driving/Steer";
const char* const kDriving = "/Canvas/Controls/Driving";
const char* const kDoorOpen = "/Canvas/Controls/Station/DoorOpen";
const char* const kDoorClose = "/Canvas/Controls/Station/DoorClose";

class WholeGameChain : public ::testing::Test {
protected:
    void SetUp() override { resetGameStatics(); }
    void TearDown() override { resetGameStatics(); }

    bool shown(const std::string& path) { return h.obj(path).activeInHierarchy(); }
    ProgressStore& store() { return h.engine().store(); }
    HeadlessAds& ads() { return static_cast<HeadlessAds&>(h.engine().ads()); }
    int sceneIndex() { return h.engine().scenes().currentIndex(); }
    bool runUntil(const std::function<bool()>& cond, double limit, float dt = Harness::kFrame) {
        for (int i = 0; i < static_cast<int>(limit / dt); ++i) {
            if (cond()) return true;
            h.frames(1, dt);
        }
        return cond();
    }

    // Map helpers: screen points of world points through the map's camera.
    Camera& cam() { return h.comp<Camera>("/Main Camera"); }
    vec2 screenOf(vec3 world) { return cam().worldToScreenPoint(world, h.engine().input().screenSize); }
    void tapWorld(vec3 world) {
        vec2 p = screenOf(world);
        h.tap(p.x, p.y);
    }
    void tapMarker(int i) { tapWorld(h.obj("/map/" + std::to_string(i)).position()); }
    void dragWorld(vec3 from, vec3 to) {
        vec2 a = screenOf(from), b = screenOf(to);
        h.touch(TouchPhase::Began, a.x, a.y);
        h.touch(TouchPhase::Moved, b.x, b.y);
        h.touch(TouchPhase::Ended, b.x, b.y);
    }
    std::string look(int i) { return h.comp<SpriteRenderer>("/map/" + std::to_string(i)).sprite.name; }
    bool lit(int i) { return h.obj("/map/" + std::to_string(i)).child(0)->activeSelf(); }
    vec3 mapAt() { return h.obj("/map").position(); }

    // Plays the loaded level to its last drop-off with the autopilot, which works the screen's
    // controls as a player does.
    void driveToCompletion() {
        Autopilot& pilot = h.scene().createObject("Autopilot").addComponent<Autopilot>();
        ASSERT_TRUE(runUntil([&] { return pilot.finished(); }, 600, 1.f / 20));
        ASSERT_TRUE(pilot.completed());
    }

    Harness h;
};

TEST_F(WholeGameChain, FromConsentThroughGarageAndMapToAPlayedLevelAndBack) {
    // ---- start-up: the consent panel, the ad SDK brought up with the answer, then the menu.
    ASSERT_TRUE(h.loadBuild(0));
    h.frames(2);
    EXPECT_TRUE(shown("/UserConsent/ConsentPanel"));
    ASSERT_TRUE(h.press("/UserConsent/ConsentPanel/Card/Ok"));
    ASSERT_TRUE(ads().completeInitialization());
    h.frames(1);
    EXPECT_TRUE(PluginsInitialization::isPluginInitialized);
    ASSERT_TRUE(runUntil([&] { return sceneIndex() == 1; }, 7));
    h.frames(2);
    // The first visit offers day 1 of the daily reward (the first bus, already owned).
    ASSERT_TRUE(h.press("/Canvas/DailyReward/Card/Claim"));
    ASSERT_TRUE(h.press("/Canvas/RewardGiven/Card/Ok"));  // the claim says what it gave
    ASSERT_TRUE(h.press("/Canvas/MainPanel/Play"));
    ASSERT_EQ(sceneIndex(), 2);
    h.frames(2);

    // ---- garage: bus 0 is owned on the first visit.
    EXPECT_EQ(store().getString("Bus0"), "Purchased");
    EXPECT_FALSE(shown("/Canvas/Slots/Slot0/Lock"));
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(shown("/Canvas/Slots/Slot" + std::to_string(i) + "/Lock")) << i;
    EXPECT_TRUE(shown("/Canvas/Next"));
    EXPECT_TRUE(shown("/Canvas/Upgrade"));
    EXPECT_FALSE(shown("/Canvas/Buy"));
    EXPECT_EQ(h.comp<Text>("/Canvas/Cash").text, "Cash: $500") << "day 1 paid the free bus's worth";
    EXPECT_EQ(ads().count("loadRewardedVideo"), 1u);

    // Bus 1 costs 2000; without the cash the buy button buys nothing and says why.
    ASSERT_TRUE(h.press("/Canvas/NextBus"));
    EXPECT_EQ(h.comp<BusSelection>("/EventHandling").bus_select, 1);
    EXPECT_EQ(h.comp<Text>("/Canvas/Price").text, "Price: $2000");
    EXPECT_FALSE(shown("/Canvas/Next"));
    ASSERT_TRUE(h.press("/Canvas/Buy"));
    EXPECT_NE(store().getString("Bus1"), "Purchased");
    EXPECT_EQ(store().getInt("Cash"), 500);
    EXPECT_EQ(h.comp<Text>("/Canvas/Message").text, "Not enough cash: this bus costs $2000, you have $500.");

    // A watched video pays 500 once; a second completion pays nothing.
    ASSERT_TRUE(h.press("/Canvas/FreeCash"));
    ASSERT_EQ(ads().calls.back().name, "showRewardedVideo");
    EXPECT_EQ(ads().calls.back().placement, 2);
    ads().completeRewardedVideo();
    ads().completeRewardedVideo();
    EXPECT_EQ(store().getInt("Cash"), 1000);
    EXPECT_EQ(h.comp<Text>("/Canvas/Cash").text, "Cash: $1000");

    // Earnings of earlier levels: enough for bus 1 and two of its upgrades.
    store().setInt("Cash", 5000);
    ASSERT_TRUE(h.press("/Canvas/Buy"));
    EXPECT_EQ(store().getString("Bus1"), "Purchased");
    EXPECT_EQ(store().getInt("Cash"), 3000);
    EXPECT_FALSE(shown("/Canvas/Slots/Slot1/Lock"));
    EXPECT_TRUE(shown("/Canvas/Next"));
    EXPECT_FALSE(shown("/Canvas/Buy"));

    ASSERT_TRUE(h.press("/Canvas/Upgrade"));
    EXPECT_TRUE(shown("/Canvas/UpgradePanel"));
    EXPECT_EQ(h.comp<Text>("/Canvas/UpgradePanel/Price").text, "Upgrade price: $1500");
    EXPECT_FALSE(h.press("/Canvas/NextBus")) << "the panel covers the garage";
    ASSERT_TRUE(h.press("/Canvas/UpgradePanel/Buy"));
    EXPECT_EQ(store().getString("BusUpgrade1"), "Upgraded");
    EXPECT_EQ(store().getInt("Cash"), 1500);
    EXPECT_EQ(h.comp<Text>("/Canvas/UpgradePanel/Cash").text, "Cash: $1500");
    EXPECT_EQ(h.comp<Image>("/Canvas/BusImage").sprite.name, "bus_1_upgraded");
    ASSERT_TRUE(h.press("/Canvas/UpgradePanel/Buy"));
    EXPECT_EQ(store().getInt("Cash"), 1500) << "a second upgrade tap charges nothing";
    ASSERT_TRUE(h.press("/Canvas/UpgradePanel/Close"));
    EXPECT_FALSE(shown("/Canvas/Upgrade"));

    // The bars settle on bus 1's values, the first three 0.2 higher once upgraded.
    h.frames(120);
    const BusSpecifications s = h.comp<BusSelection>("/EventHandling").specifications[1];
    const float want[4] = {s.topSpeed + 0.2f, s.acceleration + 0.2f, s.handling + 0.2f, s.weight};
    const char* bars[4] = {"TopSpeed", "Acceleration", "Handling", "Weight"};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(h.comp<Image>(std::string("/Canvas/Bars/") + bars[i]).fillAmount, want[i], 1e-3f) << bars[i];

    ASSERT_TRUE(h.press("/Canvas/Next"));
    EXPECT_EQ(store().getInt("Bus"), 1);
    ASSERT_EQ(sceneIndex(), 3);
    h.frames(1);

    // ---- level map: marker 0 highest unlocked, marker 1 offered for a video.
    EXPECT_EQ(look(0), "marker_active_0");
    EXPECT_TRUE(lit(0));
    EXPECT_EQ(look(1), "marker_rewarded_1");
    EXPECT_EQ(look(2), "marker_locked_2");
    EXPECT_EQ(h.comp<Text>("/Canvas/LevelNo").text, "LEVEL : 1");
    EXPECT_EQ(LevelSelection::current_level, 0);

    tapMarker(1);
    EXPECT_TRUE(shown("/Canvas/Dialogues/Rewarded"));
    ASSERT_TRUE(h.press("/Canvas/Dialogues/Rewarded/Watch"));
    ads().completeRewardedVideo();
    h.frames(1);
    EXPECT_EQ(store().getInt("LevelNumber"), 1);
    EXPECT_FALSE(shown("/Canvas/Dialogues/Rewarded"));
    EXPECT_EQ(look(0), "marker_played_0");
    EXPECT_FALSE(lit(0));
    EXPECT_EQ(look(1), "marker_active_1");
    EXPECT_TRUE(lit(1));
    EXPECT_EQ(look(2), "marker_rewarded_2");
    EXPECT_EQ(LevelSelection::current_level, 1);
    EXPECT_EQ(h.comp<Text>("/Canvas/LevelNo").text, "LEVEL : 2");
    const vec3 level1At = h.comp<LevelSelection>("/EventHandling").map_positions[1];
    EXPECT_EQ(mapAt(), level1At);
    ads().completeRewardedVideo();
    EXPECT_EQ(store().getInt("LevelNumber"), 1) << "one unlock per video";

    // Drags on the background: up past the top bound, then left past the left bound twice.
    dragWorld({4.5f, -4, 0}, {4.5f, 5, 0});
    EXPECT_FLOAT_EQ(mapAt().y, 6);
    EXPECT_FLOAT_EQ(mapAt().z, level1At.z);
    dragWorld({4.5f, -4, 0}, {-9, -4, 0});
    dragWorld({4.5f, -4, 0}, {-9, -4, 0});
    EXPECT_FLOAT_EQ(mapAt().x, -10);
    dragWorld({4.5f, 2, 0}, {4.5f, -4, 0});
    EXPECT_NEAR(mapAt().y, 0, 1e-4f);

    // Marker 15, now in view, is locked.
    tapMarker(15);
    EXPECT_TRUE(shown("/Canvas/Dialogues/Locked"));
    EXPECT_FALSE(h.obj("/map").activeSelf());
    ASSERT_TRUE(h.press("/Canvas/Dialogues/Locked/Cancel"));
    EXPECT_TRUE(h.obj("/map").activeSelf());

    // Marker 0 placed across the region's top edge: a tap on the edge is ignored, one just
    // inside picks it.
    h.obj("/map").setPosition({6, 4.1f, 0});
    const vec3 m0 = h.obj("/map/0").position();
    tapWorld({m0.x, 2.6f, 0});
    EXPECT_FALSE(lit(0));
    EXPECT_EQ(LevelSelection::current_level, 1);
    tapWorld({m0.x, 2.59f, 0});
    EXPECT_TRUE(lit(0));
    EXPECT_EQ(LevelSelection::current_level, 0);
    EXPECT_EQ(LevelSelection::mode, 0);

    // Back to level 1, the one just unlocked, and on to play it.
    h.obj("/map").setPosition(level1At);
    tapMarker(1);
    EXPECT_EQ(LevelSelection::current_level, 1);
    EXPECT_TRUE(lit(1));
    ASSERT_TRUE(h.press("/Canvas/Next"));
    ASSERT_EQ(sceneIndex(), 4);
    // The level is read off the main loop: give it real time, not just frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sceneIndex() != 5 && std::chrono::steady_clock::now() < deadline) {
        h.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(sceneIndex(), 5) << "the loading scene loads the level";
    h.frames(1);

    // ---- gameplay: layout 1 with bus 1 in its upgraded paint.
    EXPECT_TRUE(h.obj("/Bus1").activeSelf());
    EXPECT_FALSE(h.obj("/Bus").activeSelf());
    EXPECT_TRUE(h.obj("/Level1").activeSelf());
    EXPECT_FALSE(h.obj("/Level0").activeSelf());
    EXPECT_EQ(h.comp<Material>("/Materials/BusPaint1").color, StringEx::ToColor(BusPaint::of(1, true), h.engine().log()));
    EXPECT_EQ(h.comp<Material>("/Materials/BusSide1").mainTexture.name, "bus_side_sport");
    ASSERT_NO_FATAL_FAILURE(driveToCompletion());
    EXPECT_TRUE(shown("/Canvas/Dialogues/Complete"));
    EXPECT_EQ(store().getInt("Cash"), 1500 + 5000);
    EXPECT_EQ(store().getInt("LevelNumber"), 2) << "the highest level done unlocks the next";

    ASSERT_TRUE(h.press("/Canvas/Dialogues/Complete/Next"));
    ASSERT_EQ(sceneIndex(), 3);
    h.frames(1);
    // The map preselects the new highest unlocked level.
    EXPECT_EQ(LevelSelection::current_level, 2);
    EXPECT_TRUE(lit(2));
    EXPECT_EQ(mapAt(), h.comp<LevelSelection>("/EventHandling").map_positions[2]);

    ASSERT_TRUE(h.press("/Canvas/Back"));
    ASSERT_EQ(sceneIndex(), 2);
    h.frames(1);
    ASSERT_TRUE(h.press("/Canvas/Back"));
    ASSERT_EQ(sceneIndex(), 1);
    h.frames(2);
    EXPECT_TRUE(shown("/Canvas/MainPanel")) << "back at the main menu";
    EXPECT_EQ(store().getInt("Bus"), 1) << "leaving the garage backwards keeps the stored bus";
    // The promotion download is the one thing expected to fail: the tests have no network, so
    // the main menu's promotion button has nothing to show either.
    for (auto& e : h.errorsBut({"CP Plugin Not Initialized"}))
        if (e.rfind("No network: ", 0) != 0) ADD_FAILURE() << e;
}

}  // namespace
