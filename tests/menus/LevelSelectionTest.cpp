// The level map on its shipped scene: marker states, picking, dialogues, the rewarded unlock,
// taps through the world pointer.
#include <gtest/gtest.h>

#include "support/GameStatics.h"

#include <string>

#include "menus/LevelSelection.h"
#include "menus/MapEventsHandling.h"
#include "platform/core/Scene.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Camera.h"
#include "platform/media/SpriteRenderer.h"
#include "platform/services/HeadlessAds.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "promotion/PluginsInitialization.h"
#include "tests/support/Harness.h"

namespace {

// Plays the shipped level map (scene 3) as a player would, with LevelNumber in the store deciding
// which markers are played, active, rewarded or locked. Taps go from a marker's world position
// through the camera to screen pixels, while buttons and Escape work the dialogues. Results are
// read from marker sprites, highlights, the level card, the store and the static
// LevelSelection::current_level and mode, which can still be read after Next has changed the
// scene. Those statics outlive a test, so they are reset before and after each one.
class LevelMap : public ::testing::Test {
protected:
    void SetUp() override { resetGameStatics(); }
    void TearDown() override { resetGameStatics(); }

    void load(int levelNumber = 0) {
        // Written before the scene loads, because the map takes its marker states from the store
        // as it starts.
        store().setInt("LevelNumber", levelNumber);
        ASSERT_TRUE(h.loadBuild(3));
        h.frames(1);
    }
    LevelSelection& ls() { return h.comp<LevelSelection>("/EventHandling"); }
    ProgressStore& store() { return h.engine().store(); }
    // The cast is unchecked and relies on the harness engine running with HeadlessAds.
    HeadlessAds& ads() { return static_cast<HeadlessAds&>(h.engine().ads()); }
    bool shown(const std::string& path) { return h.obj(path).activeInHierarchy(); }
    std::string look(int i) { return h.comp<SpriteRenderer>("/map/" + std::to_string(i)).sprite.name; }
    // Child 0 of a marker is its highlight ring, which is separate from the marker's own sprite; a
    // marker can look active without being lit.
    bool lit(int i) { return h.obj("/map/" + std::to_string(i)).child(0)->activeSelf(); }
    bool dialogue(int i) { return ls().dialogues[static_cast<size_t>(i)]->activeSelf(); }
    // Brings marker i into view the way the map does for its level, then taps it.
    void tapMarker(int i) {
        GameObject& map = h.obj("/map");
        map.setPosition(ls().map_positions[static_cast<size_t>(i)]);
        vec2 p = h.comp<Camera>("/Main Camera")
                     .worldToScreenPoint(map.child(static_cast<size_t>(i))->position(), h.engine().input().screenSize);
        h.tap(p.x, p.y);
    }
    int sceneIndex() { return h.engine().scenes().currentIndex(); }
    Harness h;
};

// One stored LevelNumber and the start state it must give. Levels 0 to 9 keep their number as the
// layout with mode 0; levels 10 to 19 use the number less 10 with mode 10, so 13 gives layout 3,
// mode 10.
struct StartCase {
    int stored;
    int active;    // marker shown as the highest unlocked
    int rewarded;  // -1: none
    int layout, mode;
    bool error;  // the stored value was outside 0..19
};

class LevelMapStart : public LevelMap, public ::testing::WithParamInterface<StartCase> {};

TEST_P(LevelMapStart, ShowsPlayedActiveAndRewardedMarkersAndPreselects) {
    const StartCase& c = GetParam();
    {
        ASSERT_NO_FATAL_FAILURE(load(c.stored));
        for (int i = 0; i < 20; ++i) {
            // Markers below the active one are played, the one after it is rewarded and the rest
            // are locked. At level 19 rewarded is -1, which matches no marker, so no offer is
            // expected.
            std::string want = i < c.active      ? "marker_played_" + std::to_string(i)
                               : i == c.active   ? "marker_active_" + std::to_string(i)
                               : i == c.rewarded ? "marker_rewarded_" + std::to_string(i)
                                                 : "marker_locked_" + std::to_string(i);
            EXPECT_EQ(look(i), want) << i;
            EXPECT_EQ(lit(i), i == c.active) << i;
        }
        EXPECT_EQ(LevelSelection::current_level, c.layout);
        EXPECT_EQ(LevelSelection::mode, c.mode);
        EXPECT_EQ(h.comp<Text>("/Canvas/LevelNo").text, "LEVEL : " + std::to_string(c.active + 1));
        EXPECT_EQ(h.comp<Image>("/Canvas/Objective").sprite.name, "objective_" + std::to_string(c.active));
        EXPECT_EQ(h.obj("/map").position(), ls().map_positions[static_cast<size_t>(c.active)]);
        // A value out of range is clamped and reported once: 40 starts at 19 and -3 starts at 0.
        EXPECT_EQ(h.errorLines().size(), c.error ? 1u : 0u);
    }
}

const StartCase kStarts[] = {
    {0, 0, 1, 0, 0, false},     {9, 9, 10, 9, 0, false},    {10, 10, 11, 0, 10, false}, {13, 13, 14, 3, 10, false},
    {18, 18, 19, 8, 10, false}, {19, 19, -1, 9, 10, false}, {40, 19, -1, 9, 10, true},  {-3, 0, 1, 0, 0, true},
};
INSTANTIATE_TEST_SUITE_P(LevelNumber, LevelMapStart, ::testing::ValuesIn(kStarts), [](const auto& info) {
    const int v = info.param.stored;
    // Test names may not hold a minus sign, so -3 becomes Minus3.
    return (v < 0 ? "Minus" + std::to_string(-v) : std::to_string(v));
});

TEST_F(LevelMap, UntouchedNextPlaysThePreselectedLevel) {
    ASSERT_NO_FATAL_FAILURE(load(0));
    ASSERT_TRUE(h.press("/Canvas/Next"));
    EXPECT_EQ(sceneIndex(), 4);
    EXPECT_EQ(LevelSelection::current_level, 0);
    EXPECT_EQ(LevelSelection::mode, 0);
}

TEST_F(LevelMap, EscapeClosesTheDialogueOnTopThenGoesBack) {
    // The key is released and a frame run before returning, so that the second call counts as a
    // new press and not as a key still held.
    auto escape = [&] {
        h.input().keyDown(Key::Escape);
        h.frames(1);
        h.input().keyUp(Key::Escape);
        h.frames(1);
    };
    ASSERT_NO_FATAL_FAILURE(load(12));
    // With 12 unlocked, 13 is the rewarded marker and 14 onwards are locked, so 15 opens the
    // locked dialogue.
    tapMarker(15);
    ASSERT_TRUE(dialogue(0));
    escape();
    EXPECT_FALSE(dialogue(0));
    EXPECT_TRUE(h.obj("/map").activeSelf());
    EXPECT_EQ(sceneIndex(), 3);
    escape();
    EXPECT_EQ(sceneIndex(), 2);
}

TEST_F(LevelMap, LockedAndRewardMarkersChangeNoOtherMarkerAndNextPlaysTheCardsLevel) {
    ASSERT_NO_FATAL_FAILURE(load(12));
    tapMarker(13);
    EXPECT_TRUE(dialogue(2));
    EXPECT_TRUE(lit(12)) << "the choice so far keeps its highlight";
    EXPECT_EQ(look(12), "marker_active_12");
    EXPECT_EQ(h.logLines().back(), "Show Rewarded Video Dialogue Here");
    ASSERT_TRUE(h.press("/Canvas/Dialogues/Rewarded/Close"));
    EXPECT_FALSE(dialogue(2));

    tapMarker(15);
    EXPECT_TRUE(dialogue(0));
    // The locked dialogue hides the whole map; Cancel has to bring it back, or no marker could be
    // tapped again.
    EXPECT_FALSE(h.obj("/map").activeSelf());
    ASSERT_TRUE(h.press("/Canvas/Dialogues/Locked/Cancel"));
    EXPECT_TRUE(h.obj("/map").activeSelf());
    EXPECT_TRUE(lit(12));
    EXPECT_EQ(look(12), "marker_active_12");
    EXPECT_EQ(look(15), "marker_locked_15");
    EXPECT_EQ(h.comp<Text>("/Canvas/LevelNo").text, "LEVEL : 13");

    // Another playable marker: the highest unlocked one keeps its own look, without the ring.
    tapMarker(4);
    EXPECT_TRUE(lit(4));
    EXPECT_FALSE(lit(12));
    EXPECT_EQ(look(4), "marker_active_4");
    EXPECT_EQ(look(12), "marker_active_12");
    EXPECT_EQ(h.comp<Text>("/Canvas/LevelNo").text, "LEVEL : 5");
    EXPECT_EQ(h.comp<Image>("/Canvas/Objective").sprite.name, "objective_4");
    tapMarker(2);
    // Moving the choice from 4 to 2 gives 4 its played look again, unlike marker 12, which stays
    // active as the highest unlocked.
    EXPECT_EQ(look(4), "marker_played_4");
    // A refused tap after a valid choice must not replace it, so Next below still has to start
    // index 2.
    tapMarker(15);
    ASSERT_TRUE(h.press("/Canvas/Dialogues/Locked/Cancel"));
    // The card says level 3: Next plays it.
    ASSERT_TRUE(h.press("/Canvas/Next"));
    EXPECT_EQ(sceneIndex(), 4);
    EXPECT_EQ(LevelSelection::current_level, 2);
    EXPECT_EQ(LevelSelection::mode, 0);
}

TEST_F(LevelMap, WatchedVideoUnlocksTheNextLevelOnceAndItIsPlayableAtOnce) {
    // Set before loading, since the map asks for its rewarded video while it starts up; the count
    // of 1 below depends on it.
    PluginsInitialization::isPluginInitialized = true;
    ASSERT_NO_FATAL_FAILURE(load(4));
    EXPECT_EQ(ads().count("loadRewardedVideo"), 1u);
    tapMarker(5);
    ASSERT_TRUE(h.press("/Canvas/Dialogues/Rewarded/Watch"));
    EXPECT_EQ(ads().calls.back().name, "showRewardedVideo");
    EXPECT_EQ(ads().calls.back().placement, 2);
    ads().completeRewardedVideo();
    // The second completion comes without a second request, so it must not raise LevelNumber from
    // 5 to 6.
    ads().completeRewardedVideo();
    EXPECT_EQ(store().getInt("LevelNumber"), 5);
    EXPECT_FALSE(dialogue(2));
    EXPECT_EQ(look(5), "marker_active_5");
    EXPECT_TRUE(lit(5));
    EXPECT_EQ(look(6), "marker_rewarded_6");
    EXPECT_EQ(h.obj("/map").position(), ls().map_positions[5]);
    // Only the rewarded marker was tapped, yet the level just unlocked can be played.
    ASSERT_TRUE(h.press("/Canvas/Next"));
    EXPECT_EQ(sceneIndex(), 4);
    EXPECT_EQ(LevelSelection::current_level, 5);
}

TEST_F(LevelMap, RewardPaysOnlyForThisMapsRequestAndNeverPastTheLastLevel) {
    ASSERT_NO_FATAL_FAILURE(load(3));
    // The SDK is not up: "Watch" does nothing and the offer stays open.
    tapMarker(4);
    ASSERT_TRUE(h.press("/Canvas/Dialogues/Rewarded/Watch"));
    EXPECT_EQ(ads().count("showRewardedVideo"), 0u);
    EXPECT_TRUE(dialogue(2));
    ads().completeRewardedVideo();  // a stray completion
    EXPECT_EQ(store().getInt("LevelNumber"), 3);

    // A store already at the last level is not raised past it.
    store().setInt("LevelNumber", 19);
    PluginsInitialization::isPluginInitialized = true;
    ls().ControlsHandling("ShowRewardedVideo");
    ads().completeRewardedVideo();
    EXPECT_EQ(store().getInt("LevelNumber"), 19);
    EXPECT_EQ(ls().level_range, 19);
}

TEST_F(LevelMap, TapsCountOnlyOnLevelMarkersInsideTheRegion) {
    ASSERT_NO_FATAL_FAILURE(load(5));
    Camera& cam = h.comp<Camera>("/Main Camera");
    const vec2 screen = h.engine().input().screenSize;
    // The background is no marker.
    vec2 bg = cam.worldToScreenPoint({3, -3.5f, 0}, screen);
    h.tap(bg.x, bg.y);
    EXPECT_FALSE(ls().not_default);

    // Marker 2 moved across the region's right edge (x < 5): its part beyond is dead.
    const vec3 m2 = h.obj("/map/2").localPosition();
    // Puts the centre of marker 2 at x = 5, y = 0, on the region's edge, so that 5.2 and 4.8 both
    // fall on the marker but on different sides of the limit.
    h.obj("/map").setPosition({5 - m2.x, -m2.y, 0});
    vec2 out = cam.worldToScreenPoint({5.2f, 0, 0}, screen), in = cam.worldToScreenPoint({4.8f, 0, 0}, screen);
    // The outer tap goes first, while not_default is still false; after the inner tap the flag
    // could no longer show that this one was ignored.
    h.tap(out.x, out.y);
    EXPECT_FALSE(ls().not_default);
    h.tap(in.x, in.y);
    EXPECT_TRUE(ls().not_default);
    EXPECT_EQ(h.comp<MapEventsHandling>("/map").level, 2);
    EXPECT_EQ(LevelSelection::current_level, 2);
}

TEST_F(LevelMap, MarkerWhoseNameIsNoLevelIsIgnoredWithAnErrorLine) {
    ASSERT_NO_FATAL_FAILURE(load(5));
    // The reference is taken once because the path /map/3 stops matching as soon as the marker is
    // renamed.
    GameObject& marker = h.obj("/map/3");
    // Level 3 is playable with 5 unlocked, so only the name can stop these taps. They cover stray
    // letters, numbers outside 0..19, a plus sign and a number too large for a 32-bit int.
    for (const char* bad : {"x3", "3x", "", "20", "-1", "+3", "99999999999"}) {
        marker.setName(bad);
        tapMarker(3);
        EXPECT_FALSE(ls().not_default) << '"' << bad << '"';
    }
    // One error line for each of the seven names; the valid name that follows must work again, so
    // a rejected tap leaves nothing blocked.
    EXPECT_EQ(h.errorLines().size(), 7u);
    marker.setName("3");
    tapMarker(3);
    EXPECT_EQ(LevelSelection::current_level, 3);
}

TEST_F(LevelMap, EveryCommandClicksAndSoundOffMutes) {
    // A stored Sound of 1 means muted. Clicks are still counted on the muted source, which lets
    // the test check them.
    store().setInt("Sound", 1);
    ASSERT_NO_FATAL_FAILURE(load(0));
    AudioSource& a = h.comp<AudioSource>("/Main Camera");
    EXPECT_TRUE(a.mute);
    ls().ControlsHandling("Nothing");
    ls().ControlsHandling("next");  // case matters
    // Neither command is known, so the scene stays, yet both have clicked. The count is read
    // before Back, because the audio source belongs to the map scene that Back leaves.
    EXPECT_EQ(sceneIndex(), 3);
    EXPECT_EQ(a.oneShotCount("button_press"), 2u);
    ASSERT_TRUE(h.press("/Canvas/Back"));
    EXPECT_EQ(sceneIndex(), 2);
}

}  // namespace
