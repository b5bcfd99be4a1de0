// The game's say over the sound: the player's setting, the engine hum, the stop announcements.
#include <gtest/gtest.h>

#include "game/GameAudio.h"
#include "menus/GameSettings.h"
#include "platform/render/AudioList.h"
#include "platform/services/ProgressStore.h"
#include "tests/support/Harness.h"

TEST(GameAudio, SoundSettingHumPitchAndStationAnnouncements) {
    Harness h;
    AudioList list;
    list.voices.push_back({1, "bus_engine", 0.5f, 1, true, false});
    list.voices.push_back({2, "station_2", 1, 1, false, true});
    list.voices.push_back({3, "music", 0.5f, 1, true, false});
    tuneGameAudio(h.engine(), list);
    EXPECT_FALSE(list.silent);
    EXPECT_FLOAT_EQ(list.voices[0].pitch, 1.6f) << "the hum rises with the throttle given as volume";
    EXPECT_FLOAT_EQ(list.voices[2].pitch, 1) << "other clips keep their pitch";
    EXPECT_TRUE(h.engine().toast().visible());
    EXPECT_EQ(h.engine().toast().text(), "Next stop: station 3");

    // Only a chime that starts is announced again; one-shots are announced too.
    h.engine().toast().show("", 0);
    list.voices[1].started = false;
    tuneGameAudio(h.engine(), list);
    EXPECT_FALSE(h.engine().toast().visible());
    list.shots.push_back({"station_0", 1, 1});
    tuneGameAudio(h.engine(), list);
    EXPECT_EQ(h.engine().toast().text(), "Next stop: station 1");

    h.engine().store().setInt("Sound", 1);
    tuneGameAudio(h.engine(), list);
    EXPECT_TRUE(list.silent);
}

// The player's volumes are the gains of the groups the game puts its clips in: the engine volume
// the hum's, the effects volume everything else but music; a damaged stored volume reads as the
// nearest allowed one, and the hum's pitch follows the throttle whatever its volume.
TEST(GameAudio, PlayerVolumesAreTheGainsOfTheClipsGroups) {
    Harness h;
    h.engine().store().setInt(GameSettings::kEngineVolume, 30);
    h.engine().store().setInt(GameSettings::kEffectsVolume, 140);
    AudioList list;
    list.voices.push_back({1, "bus_engine", 0.5f, 1, true, false});
    list.voices.push_back({2, "menu_music", 1, 1, true, false});
    list.voices.push_back({3, "rain", 1, 1, true, false});
    list.shots.push_back({"door_open", 1, 1});
    tuneGameAudio(h.engine(), list);
    EXPECT_EQ(list.voices[0].group, SoundGroup::kEngine);
    EXPECT_EQ(list.voices[1].group, SoundGroup::kMusic);
    EXPECT_EQ(list.voices[2].group, SoundGroup::kEffects);
    EXPECT_EQ(list.shots[0].group, SoundGroup::kEffects);
    EXPECT_FLOAT_EQ(list.gain(SoundGroup::kEngine), 0.3f);
    EXPECT_FLOAT_EQ(list.gain(SoundGroup::kEffects), 1.f);
    EXPECT_FLOAT_EQ(list.gain(SoundGroup::kMusic), 1.f);
    EXPECT_FLOAT_EQ(list.voices[0].volume, 0.5f) << "the source's own volume stays as it is";
    EXPECT_FLOAT_EQ(list.voices[0].pitch, 1.6f);

    h.engine().store().setInt(GameSettings::kEffectsVolume, -5);
    h.engine().store().setInt(GameSettings::kEngineVolume, 0);
    list.voices[0].pitch = 1;
    tuneGameAudio(h.engine(), list);
    EXPECT_FLOAT_EQ(list.gain(SoundGroup::kEffects), 0.f);
    EXPECT_FLOAT_EQ(list.gain(SoundGroup::kEngine), 0.f);
    EXPECT_FLOAT_EQ(list.voices[0].pitch, 1.6f);
}
