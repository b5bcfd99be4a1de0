// The game's say over the sound: the player's setting, the engine hum, the stop announcements.
#include <gtest/gtest.h>

#include "game/GameAudio.h"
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
