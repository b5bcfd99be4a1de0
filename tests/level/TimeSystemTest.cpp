/*
 * Checks the level countdown at two depths. The functions that format a time and pick the allotted
 * one run against tables, while the Countdown tests load a whole level scene and let frames drive
 * the clock. Those scene tests edit the TimeSystem fields first and call load() afterwards,
 * because the edits go into the scene data that load() builds from. Results are read back from the
 * clock, the timer text, the error lines and the panels, where panel 2 is the failed one and panel
 * 1 the complete one.
 */
#include "level/TimeSystem.h"

#include <limits>
#include <string>
#include <vector>

#include "platform/ui/Text.h"
#include "tests/level/LevelScene.h"

namespace {

struct TimeRow {
    float seconds;
    const char* text;
};
// Each digit stands apart, and seconds are cut rather than rounded: 179.99 reads as 2 minutes 59.
// Minutes have no limit at 60, so 7500 s is 125 minutes, shown as 12 and 5. A value just under
// zero reads as zero.
const TimeRow kTimes[] = {
    {125, "0 2  : 0 5"},   {179.99f, "0 2  : 5 9"}, {180, "0 3  : 0 0"},    {59.9f, "0 0  : 5 9"},
    {0, "0 0  : 0 0"},     {-0.05f, "0 0  : 0 0"},  {104.5f, "0 1  : 4 4"}, {600, "1 0  : 0 0"},
    {7500, "12 5  : 0 0"}, {3599.5f, "5 9  : 5 9"}, {0.99f, "0 0  : 0 0"},  {61, "0 1  : 0 1"},
};

TEST(TimeText, Format) {
    for (const TimeRow& r : kTimes) EXPECT_EQ(TimeSystem::formatTime(r.seconds), r.text) << r.seconds;
}

// The allotted time: the group's list entry for the layout, else the scene's one time.
TEST(AllottedTime, EachGroupHasItsListAndTheSceneTimeIsTheDefault) {
    const std::vector<float> first{90, 60, 120}, rush{70, 45, 100};
    struct Row {
        std::vector<float> first, rush;
        int layout, mode;
        float seconds;
        const char* error;  // "" none
    };
    // Mode 0 reads the first list and mode 10 the rush list, with the layout as a zero-based
    // index: layout 1 gives 60 from one and 45 from the other. An empty list gives the 300 passed
    // in without complaint; a missing or unusable entry gives the same 300 plus an error.
    const Row rows[] = {
        {first, rush, 1, 0, 60, ""},
        {first, rush, 1, 10, 45, ""},
        {first, {}, 2, 10, 300, ""},  // no rush-hour list: the scene's time
        {{}, rush, 0, 0, 300, ""},
        {first, rush, 3, 0, 300, "level_times has no entry for layout 3"},
        {first, rush, -1, 10, 300, "rush_hour_times has no entry for layout -1"},
        {{90, 0, 120}, rush, 1, 0, 300, "level_times entry 1 must be a positive time"},
        {first, {70, -45, 100}, 1, 10, 300, "rush_hour_times entry 1 must be a positive time"},
        {{90, std::numeric_limits<float>::infinity()}, rush, 1, 0, 300, "level_times entry 1 must be a positive time"},
        {{90, std::numeric_limits<float>::quiet_NaN()}, rush, 1, 0, 300, "level_times entry 1 must be a positive time"},
    };
    for (const Row& r : rows) {
        std::string error;
        EXPECT_EQ(TimeSystem::allotted(r.first, r.rush, r.layout, r.mode, 300, error), r.seconds)
            << r.layout << " in mode " << r.mode;
        // The rows leave out the shared prefix, and an empty text means that `error` must stay
        // empty.
        EXPECT_EQ(error, *r.error ? std::string("TimeSystem: ") + r.error : std::string());
    }
}

class Countdown : public LevelTest {};

TEST_F(Countdown, SecondGroupCountsDownFromItsOwnList) {
    fields("EventHandling", "TimeSystem")["time"] = 300;
    fields("EventHandling", "TimeSystem")["level_times"] = {90, 80};
    fields("EventHandling", "TimeSystem")["rush_hour_times"] = {70, 61};
    LevelSelection::mode = 10;  // layout 1 of the second group: global level 11
    load();
    EXPECT_FLOAT_EQ(clock().total_time, 61);
    // A frame has already run inside load(), so slightly less than 61 s is left and the cut
    // seconds show 1:00.
    EXPECT_EQ(h.comp<Text>("/Canvas/Timer").text, "0 1  : 0 0");
    EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
}

TEST_F(Countdown, ABrokenListEntryFallsBackToTheSceneTimeAndSaysSo) {
    fields("EventHandling", "TimeSystem")["time"] = 180;
    // A single entry serves layout 0 only, so the lookup for layout 1 runs past the end of the
    // list.
    fields("EventHandling", "TimeSystem")["level_times"] = {90};
    load();
    EXPECT_FLOAT_EQ(clock().total_time, 180);
    ASSERT_FALSE(h.errorLines().empty());
    EXPECT_EQ(h.errorLines().back(), "TimeSystem: level_times has no entry for layout 1; the scene's time is used");
}

TEST_F(Countdown, FirstFrameShowsTheTimeLeft) {
    fields("EventHandling", "TimeSystem")["time"] = 180;
    load();
    EXPECT_FLOAT_EQ(clock().total_time, 180);
    // The first frame is already taken off the 180 s and the fraction is dropped, so the display
    // starts at 2:59 and not 3:00.
    EXPECT_EQ(h.comp<Text>("/Canvas/Timer").text, "0 2  : 5 9");
    EXPECT_EQ(clock().timeFormat, "0 2  : 5 9");
}

TEST_F(Countdown, RunningOutFailsTheLevelOnce) {
    fields("EventHandling", "TimeSystem")["time"] = 1;
    load();
    bool earlyPanel = false;
    ASSERT_TRUE(runUntil(
        [&] {
            // Remembers a panel seen while time was still left, which the state at the end of the
            // run could not show.
            earlyPanel = earlyPanel || (clock().time > 0 && panel(2));
            return clock().time <= 0;
        },
        2));
    EXPECT_FALSE(earlyPanel) << "the panel waits for the frame on which the time runs out";
    EXPECT_TRUE(panel(2));
    EXPECT_FALSE(clock().check);
    EXPECT_FLOAT_EQ(h.engine().timeScale(), 0);
    EXPECT_FALSE(shown("/Canvas/Dialogues/Failed/Reasons/Crash")) << "a time-out shows no reason";
    EXPECT_FALSE(shown("/Canvas/Dialogues/Failed/Reasons/Violation"));
    // Even with time running again the countdown stays stopped.
    h.engine().setTimeScale(1);
    // Gives a second failure the chance to happen; the sound count below would then be two.
    h.seconds(1);
    EXPECT_EQ(desk().oneShotCount("failed"), 1u);
    EXPECT_FALSE(clock().check);
}

TEST_F(Countdown, TimeOutDuringTheCrashWaitFailsWithoutAReason) {
    fields("EventHandling", "TimeSystem")["time"] = 1.5;
    load();
    // Starts the crash sequence, whose own failed panel is due about three seconds later. The 1.5
    // s clock runs out inside that wait.
    vc().Stop();
    h.seconds(2);
    EXPECT_TRUE(panel(2));
    EXPECT_TRUE(shown("/Fire/Flame0"));
    // The time-out has stopped scaled time, so these five seconds do not bring the crash wait to
    // its end and no reason is added to the panel.
    h.seconds(5);
    EXPECT_FALSE(shown("/Canvas/Dialogues/Failed/Reasons/Crash")) << "the crash wait stands still";
}

// Standing in a bay and with the doors open counts as time at the station, everything else
// as driving; each hold of the bus is one stop.
TEST_F(Countdown, CompletePanelBreaksTheTimeTakenDown) {
    fields("EventHandling", "TimeSystem")["time"] = 300;
    scene["objects"].push_back(
        nlohmann::json::parse(R"({ "name": "Breakdown", "components": [ { "type": "Text" } ] })"));
    // The reference is an object path and a component type, so the object is added to the scene
    // data before load().
    fields("EventHandling", "TimeSystem")["level_complete_breakdown"] = "/Breakdown:Text";
    load();
    h.seconds(20);  // driving
    VehicleControls::brake = true;
    h.seconds(12.5);  // held in the bay and with the doors open
    VehicleControls::brake = false;
    h.seconds(40);
    VehicleControls::brake = true;
    h.seconds(30);
    gm().ActivePanel(1);
    const float taken = clock().total_time - clock().time;
    // The two holds of 12.5 s and 30 s make 42.5 s, printed as 42. Driving is what remains of the
    // time taken, about 60 of 102.5 s, and is computed from the clock so that frame rounding
    // cannot upset the text.
    EXPECT_NEAR(clock().station_time, 42.5f, 0.05f);
    EXPECT_EQ(clock().stops, 2);
    EXPECT_EQ(h.comp<Text>("/Breakdown").text, "Driving " + TimeSystem::formatTime(taken - clock().station_time) +
                                                   "    At stations 0 0  : 4 2    Stops 2");
    EXPECT_EQ(h.comp<Text>("/Canvas/Dialogues/Complete/Time").text, TimeSystem::formatTime(taken));
}

}  // namespace
