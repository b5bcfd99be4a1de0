/*
 * Tests the level countdown from its text format to its effects on the failed and complete panels.
 * The format test calls the static formatter directly, while the scene tests edit the scene data,
 * call load() and then advance time. The edits come before load() so that the loaded level starts
 * with them.
 */
#include "level/TimeSystem.h"

#include "platform/ui/Text.h"
#include "tests/level/LevelScene.h"

namespace {

struct TimeRow {
    float seconds;
    const char* text;
};
// Fractions are cut off, not rounded, so 179.99 still reads 2:59. Negative time shows as zero, and
// minutes never roll over into hours: 7500 s is 125 minutes, giving "12 5".
const TimeRow kTimes[] = {
    {125, "0 2  : 0 5"},   {179.99f, "0 2  : 5 9"}, {180, "0 3  : 0 0"},    {59.9f, "0 0  : 5 9"},
    {0, "0 0  : 0 0"},     {-0.05f, "0 0  : 0 0"},  {104.5f, "0 1  : 4 4"}, {600, "1 0  : 0 0"},
    {7500, "12 5  : 0 0"}, {3599.5f, "5 9  : 5 9"}, {0.99f, "0 0  : 0 0"},  {61, "0 1  : 0 1"},
};

TEST(TimeText, Format) {
    for (const TimeRow& r : kTimes) EXPECT_EQ(TimeSystem::formatTime(r.seconds), r.text) << r.seconds;
}

class Countdown : public LevelTest {};

TEST_F(Countdown, FirstFrameShowsTheTimeLeft) {
    fields("EventHandling", "TimeSystem")["time"] = 180;
    load();
    EXPECT_FLOAT_EQ(clock().total_time, 180);
    // Some time has already elapsed by now, so truncation gives 2:59 although total_time keeps the
    // full 180.
    EXPECT_EQ(h.comp<Text>("/Canvas/Timer").text, "0 2  : 5 9");
    EXPECT_EQ(clock().timeFormat, "0 2  : 5 9");
}

TEST_F(Countdown, RunningOutFailsTheLevelOnce) {
    fields("EventHandling", "TimeSystem")["time"] = 1;
    load();
    bool earlyPanel = false;
    ASSERT_TRUE(runUntil(
        [&] {
            // Latches, so a panel seen on any polled step with time left is remembered even if it
            // closes again.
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
    h.seconds(1);
    EXPECT_EQ(desk().oneShotCount("failed"), 1u);
    EXPECT_FALSE(clock().check);
}

TEST_F(Countdown, TimeOutDuringTheCrashWaitFailsWithoutAReason) {
    fields("EventHandling", "TimeSystem")["time"] = 1.5;
    load();
    vc().Stop();
    // The 1.5 s countdown expires within these two seconds, while the crash wait is still pending.
    h.seconds(2);
    EXPECT_TRUE(panel(2));
    EXPECT_TRUE(shown("/Fire/Flame0"));
    h.seconds(5);
    EXPECT_FALSE(shown("/Canvas/Dialogues/Failed/Reasons/Crash")) << "the crash wait stands still";
}

// Standing in a bay and with the doors open counts as time at the station, everything else
// as driving; each hold of the bus is one stop.
TEST_F(Countdown, CompletePanelBreaksTheTimeTakenDown) {
    fields("EventHandling", "TimeSystem")["time"] = 300;
    scene["objects"].push_back(
        nlohmann::json::parse(R"({ "name": "Breakdown", "components": [ { "type": "Text" } ] })"));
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
    // The two holds add up to 12.5 + 30 = 42.5 s; the tolerance absorbs frame steps.
    EXPECT_NEAR(clock().station_time, 42.5f, 0.05f);
    EXPECT_EQ(clock().stops, 2);
    // Driving time is about 60 s, where truncation could give 0:59 or 1:00, so the expected text
    // is built from the measured values. 42.5 s is far enough from a whole second to be written
    // out.
    EXPECT_EQ(h.comp<Text>("/Breakdown").text, "Driving " + TimeSystem::formatTime(taken - clock().station_time) +
                                                   "    At stations 0 0  : 4 2    Stops 2");
    EXPECT_EQ(h.comp<Text>("/Canvas/Dialogues/Complete/Time").text, TimeSystem::formatTime(taken));
}

}  // namespace
