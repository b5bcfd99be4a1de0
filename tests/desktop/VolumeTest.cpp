// The player's volumes as the desktop mixer applies them: the engine volume is the hum's, the
// effects volume everything else but music.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "game/GameTypes.h"
#include "platform/core/Scene.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/SdlAudio.h"
#include "tests/support/GameStatics.h"

namespace {

class Volumes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    void SetUp() override {
        resetGameStatics();
        DesktopApp::Options o;
        o.scene = 0;
        o.fixedStep = true;
        o.audioDriver = "dummy";
        EngineConfig cfg;
        configureGame(cfg);
        cfg.resetStatics = {};  // the test sets them before it opens
        cfg.memoryStore = true;
        cfg.echoLog = false;
        app_ = std::make_unique<DesktopApp>();
        std::string error;
        ASSERT_TRUE(app_->open(o, cfg, error)) << error;
        ASSERT_TRUE(app_->audio().isOpen());
    }
    void TearDown() override {
        app_.reset();
        resetGameStatics();
    }

    // The loudest sample of a few frames of a scene holding one looping source of `clip`.
    float peakOf(const std::string& clip) {
        const std::string scene = R"({"objects": [{"name": "Source", "components": [{"type": "AudioSource", "clip": ")" +
                                  clip + R"(", "loop": true, "playOnAwake": true}]}]})";
        EXPECT_TRUE(app_->engine().scenes().loadFromText(scene, "volume", 1));
        float peak = 0;
        for (int i = 0; i < 20; ++i) {
            app_->frame(1.f / 60.f);
            peak = std::max(peak, app_->audio().lastPeak());
            SDL_ClearQueuedAudio(2);  // the dummy device plays nothing back: keep it asking
        }
        return peak;
    }

    std::unique_ptr<DesktopApp> app_;
};

}  // namespace

TEST_F(Volumes, TheEngineVolumeIsTheHumsAndTheEffectsVolumeTheRestButMusic) {
    SdlAudio& audio = app_->audio();
    const float hum = peakOf("bus_engine"), horn = peakOf("horn"), music = peakOf("menu_music");
    ASSERT_GT(hum, 0.01f);
    ASSERT_GT(horn, 0.01f);
    ASSERT_GT(music, 0.01f);

    audio.setVolumes(1, 0);
    EXPECT_EQ(peakOf("bus_engine"), 0.f);
    EXPECT_NEAR(peakOf("horn"), horn, horn * 0.05f);
    audio.setVolumes(0, 0.5f);
    EXPECT_NEAR(peakOf("bus_engine"), hum * 0.5f, hum * 0.1f);
    EXPECT_EQ(peakOf("horn"), 0.f);
    EXPECT_NEAR(peakOf("menu_music"), music, music * 0.05f) << "music keeps its level";
}
