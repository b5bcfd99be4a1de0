// The player's volumes as the desktop mixer hears them: the engine volume is the hum's, the
// effects volume everything else but music; and the mixer plays by the list's groups alone.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "game/ClipSynth.h"
#include "game/GameTypes.h"
#include "menus/GameSettings.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/SdlAudio.h"
#include "platform/render/AudioList.h"
#include "platform/runtime/Engine.h"
#include "platform/services/ProgressStore.h"
#include "support/DesktopGame.h"
#include "tests/support/GameStatics.h"

namespace {

class Volumes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop_test::useOffscreenDrivers(); }
    void SetUp() override {
        resetGameStatics();
        DesktopApp::Options o = desktop_test::window(0);
        EngineConfig cfg = desktop_test::gameConfig();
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
        const std::string scene =
            R"({"objects": [{"name": "Source", "components": [{"type": "AudioSource", "clip": ")" + clip +
            R"(", "loop": true, "playOnAwake": true}]}]})";
        EXPECT_TRUE(app_->engine().scenes().loadFromText(scene, "volume", 1));
        float peak = 0;
        for (int i = 0; i < 20; ++i) {
            app_->frame(1.f / 60.f);
            peak = std::max(peak, app_->audio().lastPeak());
            SDL_ClearQueuedAudio(2);  // the dummy device plays nothing back: keep it asking
        }
        return peak;
    }

    void setVolumes(int effects, int engine) {
        GameSettings::setVolume(app_->engine().store(), GameSettings::kEffectsVolume, effects);
        GameSettings::setVolume(app_->engine().store(), GameSettings::kEngineVolume, engine);
    }

    std::unique_ptr<DesktopApp> app_;
};

}  // namespace

TEST_F(Volumes, TheEngineVolumeIsTheHumsAndTheEffectsVolumeTheRestButMusic) {
    const float hum = peakOf("bus_engine"), horn = peakOf("horn"), music = peakOf("menu_music");
    ASSERT_GT(hum, 0.01f);
    ASSERT_GT(horn, 0.01f);
    ASSERT_GT(music, 0.01f);

    setVolumes(100, 0);
    EXPECT_EQ(peakOf("bus_engine"), 0.f);
    EXPECT_NEAR(peakOf("horn"), horn, horn * 0.05f);
    setVolumes(0, 50);
    EXPECT_NEAR(peakOf("bus_engine"), hum * 0.5f, hum * 0.1f);
    EXPECT_EQ(peakOf("horn"), 0.f);
    EXPECT_NEAR(peakOf("menu_music"), music, music * 0.05f) << "music keeps its level";
}

// The mixer knows no clip by name: a clip plays at the gain of the group the list puts it in,
// and a group the list gives no gain plays at 1.
TEST(AudioMixer, PlaysEachVoiceAtItsGroupsGainFromTheListAlone) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Log log;
    SdlAudio audio(log, ClipSynth::make, "dummy");
    ASSERT_TRUE(audio.isOpen());
    auto peakAt = [&](std::vector<float> gains, uint8_t group) {
        AudioList list;
        list.voices.push_back({7, "horn", 1, 1, true, true, group});
        list.gains = std::move(gains);
        float peak = 0;
        for (int i = 0; i < 10; ++i) {
            const size_t before = audio.samplesMixed();
            audio.mix(list, 1.f / 60.f);
            EXPECT_GT(audio.samplesMixed(), before) << "each frame mixes a block";
            list.voices[0].started = false;
            peak = std::max(peak, audio.lastPeak());
            SDL_ClearQueuedAudio(2);
        }
        return peak;
    };
    const float full = peakAt({}, 5);
    ASSERT_GT(full, 0.01f);
    EXPECT_EQ(peakAt({1, 1, 0}, 2), 0.f);
    EXPECT_NEAR(peakAt({1, 1, 0}, 1), full, full * 0.05f);
    EXPECT_NEAR(peakAt({0, 0.5f}, 1), full * 0.5f, full * 0.1f) << "the gain, not the clip's name, sets the level";
    EXPECT_NEAR(peakAt({0, 0.5f}, 4), full, full * 0.05f) << "a group without a gain plays at 1";
}
