/*
 * Runs SoundManager in a scene with three audio sources, the desk's own, the camera's music and
 * the bus's engine, and judges it by play history and mute flags. level() writes the scene, and
 * the fixture loads it and steps past the start wait. The layout number and the stored "Sound"
 * setting must be in place before loading, since the opening announcement already depends on them.
 * Tests that need several starts build a separate Harness and reset the statics for each case.
 */
#include <gtest/gtest.h>

#include "level/GameManager.h"
#include "platform/media/AudioSource.h"
#include "platform/services/ProgressStore.h"
#include "route/SoundManager.h"
#include "tests/route/RouteScene.h"

using namespace route_scene;

namespace {

Json source(const std::string& clip, bool playing = false) {
    // One flag drives both loop and playOnAwake, so music and engine run from the start while the
    // desk waits to be told to play.
    return {{"type", "AudioSource"}, {"clip", clip}, {"loop", playing}, {"playOnAwake", playing}};
}

// The sound desk on "EventHandling" with its own source, the music on the camera, and the bus's
// engine source; 30 announcements "s0" to "s29".
std::string level(std::vector<int> startIndex = {0, 3, 5, 28, 0, 0, 0, 0, 0, 29}) {
    // startIndex is looked up by layout number: layout 3 holds 28, so its level opens with "s28".
    Json stations = Json::array();
    for (int i = 0; i < 30; ++i) stations.push_back("s" + std::to_string(i));
    return sceneText({
        object("Main Camera", {{"tag", "MainCamera"}, {"components", Json::array({source("music", true)})}}),
        object("EventHandling", {{"components",
                                  {source(""),
                                   {{"type", "GameManager"}},
                                   {{"type", "SoundManager"},
                                    {"audio_source", "/EventHandling:AudioSource"},
                                    {"clips", {"horn", "complete", "failed", "crash"}},
                                    {"station_clip", stations},
                                    {"station_start_index", startIndex}}}}}),
        object("Bus", {{"components", Json::array({source("engine", true)})}}),
        controls(),
        dialogues(),
    });
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override { resetStatics(); }
    void load(int currentLevel = 0, int soundSetting = 0) {
        LevelSelection::current_level = currentLevel;
        // A stored 1 means sound off and 0 means on.
        h.engine().store().setInt("Sound", soundSetting);
        ASSERT_TRUE(h.load(level()));
        h.frames(2);  // past the 0.01 s start wait
    }
    SoundManager& sm() { return h.comp<SoundManager>("/EventHandling"); }
    AudioSource& desk() { return h.comp<AudioSource>("/EventHandling"); }
    AudioSource& music() { return h.comp<AudioSource>("/Main Camera"); }
    AudioSource& engine() { return h.comp<AudioSource>("/Bus"); }
    std::vector<std::string> oneShots() {
        std::vector<std::string> out;
        for (auto& p : desk().history())
            if (p.oneShot) out.push_back(p.clip);
        return out;
    }
    // The letters stand for desk, music and engine in that order, so "-MM" would mean that just
    // the desk can be heard.
    std::string mutes() {
        return std::string(desk().mute ? "M" : "-") + (music().mute ? "M" : "-") + (engine().mute ? "M" : "-");
    }
    Harness h;
};

TEST_F(SoundManagerTest, LevelOpensWithItsFirstAnnouncementAndTheListWraps) {
    struct Case {
        int level;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {0, {"s0", "s1", "s2"}}, {2, {"s5", "s6", "s7"}}, {3, {"s28", "s29", "s0", "s1"}}, {9, {"s29", "s0", "s1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Harness fresh;
        resetStatics();
        LevelSelection::current_level = c.level;
        ASSERT_TRUE(fresh.load(level()));
        fresh.frames(1);
        auto& d = fresh.comp<AudioSource>("/EventHandling");
        // One frame stays short of the start wait and the next one passes it. The index table here
        // repeats the default of level(), so the two must be changed together.
        EXPECT_EQ(d.oneShotCount("s" + std::to_string((std::vector<int>{0, 3, 5, 28, 0, 0, 0, 0, 0, 29})[c.level])), 0u)
            << "announced before the start wait";
        fresh.frames(1);
        auto& s = fresh.comp<SoundManager>("/EventHandling");
        // Counting begins at 1 because the level start has already played the first entry. For
        // layout 3 that is s28, and three calls then give s29, s0 and s1, wrapping after the
        // thirtieth clip.
        for (size_t i = 1; i < c.heard.size(); ++i) s.StationSound();
        std::vector<std::string> got;
        for (auto& p : d.history()) got.push_back(p.clip);
        EXPECT_EQ(got, c.heard);
    }
}

TEST_F(SoundManagerTest, SkipPassesOverTwoAnnouncements) {
    load(1);
    // Layout 1 opens with s3, so s4 would be next; the skip drops s4 and s5 and the following call
    // plays s6.
    sm().SkipStation();
    sm().StationSound();
    EXPECT_EQ(oneShots(), (std::vector<std::string>{"s3", "s6"}));
}

TEST_F(SoundManagerTest, PauseMutesEverySourceAndResumeUnmutes) {
    load();
    EXPECT_FALSE(sm().check);
    EXPECT_EQ(sm().background_gameplay_sound.get(), &music());
    EXPECT_EQ(sm().audio_sources.size(), 3u);
    EXPECT_EQ(mutes(), "---");
    h.comp<GameManager>("/EventHandling").ControlsHandling("Pause");
    EXPECT_EQ(mutes(), "MMM");
    h.comp<GameManager>("/EventHandling").ControlsHandling("Resume");
    EXPECT_EQ(mutes(), "---");
    // Pausing mutes the sources without stopping them, so both loops are still playing after the
    // resume.
    EXPECT_TRUE(music().isPlaying());
    EXPECT_TRUE(engine().isPlaying());
}

TEST_F(SoundManagerTest, SoundSwitchedOffKeepsTheLevelSilent) {
    load(0, 1);
    EXPECT_TRUE(sm().check);
    EXPECT_EQ(mutes(), "MMM");
    ASSERT_FALSE(desk().history().empty());
    EXPECT_TRUE(desk().history().front().muted);  // even the opening announcement
    // With sound on, this pair would end unmuted; with the setting off, the resume must leave all
    // three muted. Clips are still played and recorded, but marked as muted.
    sm().PauseSound();
    sm().ResumeSound();
    EXPECT_EQ(mutes(), "MMM");
    sm().PlaySound(1);
    EXPECT_EQ(desk().history().back().clip, "complete");
    EXPECT_TRUE(desk().history().back().muted);
}

TEST_F(SoundManagerTest, CrashSoundChangesNothingElse) {
    load();
    // Unlike clips 1 and 2, the crash clip does not end the level, so game_over, the mutes and the
    // other sources' clips stay as they were.
    sm().PlaySound(3);
    EXPECT_EQ(oneShots().back(), "crash");
    EXPECT_FALSE(sm().game_over);
    EXPECT_EQ(mutes(), "---");
    EXPECT_EQ(music().clip.name, "music");
    EXPECT_EQ(engine().clip.name, "engine");
}

TEST_F(SoundManagerTest, LevelEndSoundStopsTheMusicAndSilencesAllButTheDesk) {
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        Harness fresh;
        resetStatics();
        ASSERT_TRUE(fresh.load(level()));
        fresh.frames(2);
        auto& s = fresh.comp<SoundManager>("/EventHandling");
        auto& d = fresh.comp<AudioSource>("/EventHandling");
        s.PlaySound(index);
        EXPECT_EQ(d.history().back().clip, index == 1 ? "complete" : "failed");
        EXPECT_FALSE(d.history().back().muted);
        EXPECT_TRUE(s.game_over);
        // The desk must stay audible because it carries the closing clip. The other two lose their
        // clip as well as being muted, so unmuting alone would not bring them back.
        EXPECT_FALSE(d.mute);
        auto& m = fresh.comp<AudioSource>("/Main Camera");
        EXPECT_TRUE(m.clip.empty());
        EXPECT_TRUE(m.mute);
        auto& e = fresh.comp<AudioSource>("/Bus");
        EXPECT_TRUE(e.clip.empty());
        EXPECT_TRUE(e.mute);
        EXPECT_FALSE(e.isPlaying());
    }
}

TEST_F(SoundManagerTest, SourcesMadeAfterStartAreLeftAlone) {
    load();
    // The manager works on the list of sources it gathered at start, and this one is created too
    // late to be in it. Neither a pause nor a level end reaches it.
    GameObject& late = h.scene().createObject("Late");
    auto& src = late.addComponent<AudioSource>();
    src.clip = {"late"};
    sm().PauseSound();
    EXPECT_FALSE(src.mute);
    sm().PlaySound(2);
    EXPECT_FALSE(src.mute);
    EXPECT_EQ(src.clip.name, "late");
}

TEST_F(SoundManagerTest, HornPlaysClipZero) {
    load();
    sm().HornSound();
    EXPECT_EQ(oneShots().back(), "horn");
    EXPECT_EQ(desk().oneShotCount("horn"), 1u);
}

TEST_F(SoundManagerTest, ShortListsAreReportedNotFatal) {
    // load() would build the full index table, so the scene is loaded directly. Two entries cannot
    // serve layout 7, and the level falls back to opening with s0.
    LevelSelection::current_level = 7;
    ASSERT_TRUE(h.load(level({0, 1})));  // no start index for layout 7
    h.frames(2);
    EXPECT_TRUE(h.engine().log().contains("no station_start_index entry for level 7"));
    EXPECT_EQ(oneShots(), std::vector<std::string>{"s0"});
    // The lists shrink after start, so each call has to check its own index: 5 is past the two
    // clips left in station_clip. PlaySound(2) reports its missing clip and still does the rest of
    // the level-end work.
    sm().clips.clear();
    sm().station_clip.resize(2);
    sm().station_index = 5;
    sm().StationSound();
    sm().PlaySound(2);
    sm().HornSound();
    EXPECT_TRUE(h.engine().log().contains("no station_clip entry 5"));
    EXPECT_TRUE(h.engine().log().contains("no clips entry 2"));
    EXPECT_TRUE(sm().game_over);  // the music still stops
    EXPECT_TRUE(music().clip.empty());
}

}  // namespace
