// The menu's demo in the window, on SDL's offscreen driver: half a minute of a scripted idle
// starts it, a key ends it, and the store's file has the same rows afterwards.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "level/Autopilot.h"
#include "menus/AttractMode.h"
#include "menus/DemoFingers.h"
#include "platform/core/Scene.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/GlesRenderer.h"
#include "platform/desktop/ScriptPlayer.h"
#include "platform/render/RenderList.h"
#include "platform/services/HouseAds.h"
#include "platform/services/ProgressStore.h"
#include "support/DesktopGame.h"
#include "support/StoreRows.h"
#include "tests/support/GameStatics.h"

namespace {
namespace fs = std::filesystem;

class DemoInWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop_test::useOffscreenDrivers(); }
    void SetUp() override {
        resetGameStatics();
        std::string tmpl = (fs::temp_directory_path() / "busgame-demo-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir_ = tmpl;
        DesktopApp::Options o = desktop_test::window(AttractMode::kMainMenuScene);
        // Some 2000 frames are drawn by the software renderer: a quarter of the pixels of the
        // usual window, the same screens and controls (the game lays out to any size).
        o.width = kWidth;
        o.height = kHeight;
        EngineConfig cfg = desktop_test::gameConfig();
        cfg.memoryStore = false;
        cfg.dataDir = dir_;  // a real file, as a player's
        cfg.ads = std::make_shared<HouseAds>();
        auto fingers = std::make_shared<DemoFingers>();
        cfg.inputFilter = fingers;
        app_ = std::make_unique<DesktopApp>();
        std::string error;
        ASSERT_TRUE(app_->open(o, cfg, error)) << error;
        // As busgame does it.
        attract_ = std::make_unique<AttractMode>(app_->engine(), fingers);
        app_->engine().addOverlay(*attract_);
    }
    void TearDown() override {
        attract_.reset();
        app_.reset();
        resetGameStatics();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void play(const std::string& script) {
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parseScript(script, steps, error)) << error;
        ScriptPlayer player(*app_, std::move(steps));
        for (int frame = 0; !player.finished() && frame < 60 * 120; ++frame) {
            player.beforeFrame(1.f / 60.f);
            app_->frame(1.f / 60.f);
            player.afterFrame();
        }
        EXPECT_TRUE(player.finished());
        const auto& errors = app_->engine().log().errors();
        EXPECT_EQ(player.failures(), 0) << (errors.empty() ? std::string() : errors.back());
    }
    // Pixels of the frame on show that are the demo line's yellow, in its band (or would be,
    // drawn without the demo's overlay).
    int yellowInBand(bool withDemo = true) {
        Engine& e = app_->engine();
        if (!withDemo) e.removeOverlay(*attract_);
        RenderList list;
        e.buildRenderList(list);
        if (!withDemo) e.addOverlay(*attract_);
        app_->renderer().draw(list);
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        if (!app_->renderer().readPixels(w, h, px)) return -1;
        int n = 0;
        const vec3 b = AttractMode::kBand;  // reference pixels, top row first as read
        for (int y = static_cast<int>(h * b.y / 720); y < static_cast<int>(h * b.z / 720); ++y)
            for (int x = static_cast<int>(w / 2 - w * b.x / 1280); x < static_cast<int>(w / 2 + w * b.x / 1280); ++x) {
                const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                if (p[0] > 200 && p[1] > 170 && p[2] < 140) ++n;
            }
        return n;
    }

    static constexpr int kWidth = 640, kHeight = 360;
    fs::path dir_;
    std::unique_ptr<DesktopApp> app_;
    std::unique_ptr<AttractMode> attract_;
};

TEST_F(DemoInWindow, StartsAfterHalfAMinuteIdleAndAKeyReturnsWithTheStoreRowsUnchanged) {
    // A player's progress, then the menu put at rest.
    ProgressStore& store = app_->engine().store();
    store.setInt("Cash", 4321);
    store.setInt("LevelNumber", 1);
    play("wait 0.5\nexpect-scene 1\nexpect-active /Canvas/DailyReward\ntap /Canvas/DailyReward/Card/Later\nwait 0.5\n");
    const fs::path file = store.file();
    ASSERT_FALSE(file.empty());
    const auto before = storeFileRows(file);
    ASSERT_FALSE(before.empty());

    play("wait 29\nexpect-scene 1\nwait 1.5\nwait-scene 5\nwait 3\nexpect-scene 5\n");
    ASSERT_TRUE(attract_->playing());
    EXPECT_LE(attract_->level(), 1);
    EXPECT_NE(app_->engine().scene()->findObjectOfType<Autopilot>(), nullptr);
    const int without = yellowInBand(false);
    EXPECT_GT(yellowInBand(), without + 300 * kWidth * kHeight / (1280 * 720))
        << "the \"" << AttractMode::kLine << "\" line shows";

    play("key Space\nwait 0.2\nexpect-scene 1\nexpect-active /Canvas/MainPanel\n");
    EXPECT_FALSE(attract_->playing());
    EXPECT_FALSE(store.isSandboxed());
    EXPECT_EQ(store.getInt("Cash"), 4321);
    EXPECT_EQ(storeFileRows(file), before);
}

}  // namespace
