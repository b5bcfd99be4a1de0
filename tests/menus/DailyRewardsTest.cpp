// The daily-reward panel's day rule and its bookkeeping in the store, on a settable clock.
#include <gtest/gtest.h>

#include <limits>

#include "platform/scene/Registry.h"
#include "menus/DailyRewardReceiver.h"
#include "menus/DailyRewards.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/Text.h"
#include "tests/support/Harness.h"

namespace {

// Builds a three-object scene with a five-day reward panel, its label and a recording menu, then
// drives the panel through claims, clock steps and direct writes to the store. A claim ends up in
// two places that the tests compare: the menu's list of paid days and the stored LastReward and
// LastRewardTime. The day on offer follows from those two keys, the clock and the DebugTime hours.
// The last test needs no scene and checks the text form of the stored time.
constexpr int64_t kHour = 3600;

// Stands for the menu: remembers the days paid and what the store held when it was paid.
class Receiver : public Component, public DailyRewardReceiver {
public:
    void giveDailyReward(int day) override {
        days.push_back(day);
        // Overwritten on each payment, so it proves the order only for the first claim on an empty
        // store; later the key is filled anyway.
        timeStoredFirst = !engine().store().getString("LastRewardTime").empty();
    }
    void NotificationCall() override { ++reminders; }
    std::vector<int> days;
    int reminders = 0;
    bool timeStoredFirst = false;
};

constexpr const char* kPanel = R"({"objects": [
  {"name": "Menu", "components": [{"type": "Receiver"}]},
  {"name": "Panel", "components": [{"type": "DailyRewards", "days": 5, "dayLabel": "/Label:Text",
    "rewardNames": ["Bus", "Bus", "1000", "Bus", "5000"]}]},
  {"name": "Label", "components": [{"type": "Text"}]}]})";

class Daily : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.load(kPanel, 1));
        h.frames(1);
    }
    DailyRewards& panel() { return h.comp<DailyRewards>("/Panel"); }
    Receiver& menu() { return h.comp<Receiver>("/Menu"); }
    ProgressStore& store() { return h.engine().store(); }

    // Registers Receiver with the harness before SetUp loads kPanel, whose Menu object names that
    // type.
    Harness h{[](Registry& r) { r.add<Receiver>("Receiver"); }};
};

TEST_F(Daily, FirstClaimIsDayOneThenTheDayRuleHolds) {
    EXPECT_TRUE(panel().readyToClaim());
    EXPECT_EQ(h.comp<Text>("/Label").text, "Day 1: Bus");
    ASSERT_TRUE(panel().claim());
    EXPECT_EQ(menu().days, (std::vector<int>{1}));
    EXPECT_EQ(menu().reminders, 1);
    EXPECT_TRUE(menu().timeStoredFirst) << "the claim is on record before the reward";
    EXPECT_EQ(store().getInt("LastReward"), 1);
    EXPECT_FALSE(panel().readyToClaim());
    EXPECT_FALSE(panel().claim());
    EXPECT_EQ(menu().days.size(), 1u) << "a refused claim pays nothing";

    // Hours after the last claim (of the day given) -> the day offered.
    struct Case {
        int lastDay;
        int64_t hours;
        int offered;
    };
    // Under 24 hours offers nothing (0), 24 to 47 offers the next day, and 48 or more starts over
    // at day 1. Day 4 after 30 hours gives 5, while day 5 wraps to 1. Last days outside 1..5 (0
    // and 9) and a claim one hour in the future also give 1.
    const Case cases[] = {{1, 23, 0}, {1, 24, 2}, {1, 30, 2}, {1, 47, 2}, {1, 48, 1}, {1, 50, 1},
                          {4, 30, 5}, {5, 30, 1}, {0, 30, 1}, {9, 30, 1}, {1, -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "last day " << c.lastDay << ", " << c.hours << " h");
        store().setInt("LastReward", c.lastDay);
        store().setString("LastRewardTime", DailyRewards::formatTime(h.clock().utcNowSeconds() - c.hours * kHour, 0));
        EXPECT_EQ(panel().availableDay(), c.offered);
    }
}

TEST_F(Daily, RunOfFiveDaysWrapsAndPaysEachOnce) {
    std::vector<int> expected;
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(panel().claim()) << "claim " << i;
        // Steps of 25 hours stay inside the 24 to 48 hour window, so the run never breaks: i = 4
        // expects day 5 and i = 5 expects 5 % 5 + 1 = 1.
        expected.push_back(i % 5 + 1);
        h.clock().step(25 * kHour);
    }
    EXPECT_EQ(menu().days, expected);
    EXPECT_EQ(menu().reminders, 7);
}

TEST_F(Daily, ElapsedTimeIsUtcWhateverTheTimeZone) {
    h.clock().setLocalOffset(5 * 3600);
    ASSERT_TRUE(panel().claim());
    EXPECT_NE(store().getString("LastRewardTime").find("+05:00"), std::string::npos);
    h.clock().setLocalOffset(-8 * 3600);  // flew west: local clock 13 h back, 23 h really passed
    h.clock().step(23 * kHour);
    // Comparing local clock readings would give 23 - 13 = 10 hours here and 11 after the next
    // step, so day 2 would not be offered below.
    EXPECT_FALSE(panel().readyToClaim());
    h.clock().step(kHour);
    EXPECT_EQ(panel().availableDay(), 2);
}

TEST_F(Daily, UnreadableStoredTimeCountsAsNoClaimAndDebugHoursDoNotOverflow) {
    for (const char* bad : {"yesterday", "2026-02-30T10:00:00.0000000+00:00", "2026-01-01T10:00:00.00000000+00:00",
                            "2026-01-01T10:00:00+0100", "2026-01-01 10:00:00Z", "2026-01-01T24:00:00Z"}) {
        SCOPED_TRACE(bad);
        store().setString("LastRewardTime", bad);
        // With a readable recent time, last day 2 could lead to day 3; getting 1 shows that the
        // day is ignored along with the time.
        store().setInt("LastReward", 2);
        EXPECT_EQ(panel().availableDay(), 1);
    }
    ASSERT_TRUE(panel().claim());
    store().setInt("DebugTime", 30);
    EXPECT_EQ(panel().availableDay(), 2) << "simulated hours count";
    // About 2.1 billion hours times 3600 does not fit in 32 bits; the result must still count as a
    // run broken long ago.
    store().setInt("DebugTime", std::numeric_limits<int32_t>::max());
    EXPECT_EQ(panel().availableDay(), 1);
    store().setInt("DebugTime", std::numeric_limits<int32_t>::min());
    EXPECT_EQ(panel().availableDay(), 1) << "a claim in the simulated future is no claim";
}

TEST(DailyRewardTime, FormatAndParseRoundTrip) {
    struct Case {
        int64_t utc;
        int offset;
        const char* text;
    };
    const Case cases[] = {{0, 0, "1970-01-01T00:00:00.0000000+00:00"},
                          {1767225600, 3600, "2026-01-01T01:00:00.0000000+01:00"},
                          {1767225600, -(5 * 3600 + 30 * 60), "2025-12-31T18:30:00.0000000-05:30"},
                          {951782400, 0, "2000-02-29T00:00:00.0000000+00:00"}};
    for (const Case& c : cases) {
        EXPECT_EQ(DailyRewards::formatTime(c.utc, c.offset), c.text);
        // Starts at -1 so that an output left unwritten cannot pass for the first case, whose time
        // is 0.
        int64_t back = -1;
        ASSERT_TRUE(DailyRewards::parseTime(c.text, back)) << c.text;
        EXPECT_EQ(back, c.utc) << c.text;
    }
    int64_t t = 0;
    EXPECT_TRUE(DailyRewards::parseTime("2026-01-01T00:00:00Z", t));
    EXPECT_EQ(t, 1767225600);
    EXPECT_TRUE(DailyRewards::parseTime("2026-01-01T00:00:00.5+00:00", t));
    EXPECT_FALSE(DailyRewards::parseTime("", t));
    EXPECT_FALSE(DailyRewards::parseTime("2026-01-01T00:00:00.+00:00", t));
    EXPECT_FALSE(DailyRewards::parseTime("2026-01-01T00:00:00.0000000+00:00 ", t));
}

}  // namespace
