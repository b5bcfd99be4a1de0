#include <gtest/gtest.h>

#include "platform/scene/Registry.h"
#include "platform/services/Clock.h"
#include "platform/services/LocalDate.h"
#include "platform/services/ManualClock.h"
#include "platform/services/ProgressStore.h"
#include "promotion/UpdateManager.h"
#include "tests/support/GameStatics.h"
#include "tests/support/Harness.h"

namespace {

// Stands in for the downloader: counts the refreshes asked for.
struct RefreshCounter : Component {
    int hits = 0;
    void Hit() { ++hits; }
};

const char* kScene = R"({"objects": [{"name": "D", "components": [
    {"type": "UpdateManager", "redownload": [{"target": ".:RefreshCounter", "call": "Hit"}]},
    {"type": "RefreshCounter"}]}]})";

class UpdateManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameStatics();
        ASSERT_TRUE(h_.load(kScene, 0));
    }
    // One check on the given local day; returns whether it asked for a refresh.
    bool checkOn(int y, int m, int d) {
        clock_->set(LocalDate::dayNumberOf(y, m, d) * 86400 + 10 * 3600, 0);
        int before = counter().hits;
        manager().CheckForDayUpdate();
        return counter().hits > before;
    }
    UpdateManager& manager() { return h_.comp<UpdateManager>("/D"); }
    RefreshCounter& counter() { return h_.comp<RefreshCounter>("/D"); }
    ProgressStore& store() { return h_.engine().store(); }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    Harness h_{std::filesystem::path{},
               [](Registry& r) { r.add<RefreshCounter>("RefreshCounter").method("Hit", &RefreshCounter::Hit); },
               [this](EngineConfig& cfg) { cfg.clock = clock_; }};
};

}  // namespace

TEST_F(UpdateManagerTest, TheFirstCheckStartsTheScheduleWithoutARefresh) {
    EXPECT_FALSE(checkOn(2026, 5, 3));
    EXPECT_EQ(store().getInt("DailyCounter", -1), 0);
    EXPECT_EQ(store().getInt("weeklyUpdate"), 3);
    EXPECT_EQ(manager().date, 3);
    EXPECT_EQ(manager().month, 5);
    EXPECT_FALSE(checkOn(2026, 5, 3));  // the same day never refreshes
}

// Days counted as days, whatever the months between.
TEST_F(UpdateManagerTest, ARefreshComesOnceSevenDaysHavePassed) {
    struct Case {
        int y1, m1, d1, y2, m2, d2;
        bool due;
    };
    const Case cases[] = {
        {2026, 5, 3, 2026, 5, 9, false},  {2026, 5, 3, 2026, 5, 10, true}, {2026, 1, 28, 2026, 2, 4, true},
        {2026, 1, 31, 2026, 2, 6, false}, {2026, 3, 31, 2026, 4, 7, true}, {2026, 3, 31, 2026, 4, 6, false},
        {2025, 12, 29, 2026, 1, 5, true}, {2024, 2, 29, 2024, 3, 7, true}, {2026, 5, 20, 2026, 5, 10, false},
        {2026, 5, 3, 2026, 9, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.m1) + "/" + std::to_string(c.d1) + " -> " + std::to_string(c.m2) + "/" +
                     std::to_string(c.d2));
        store().setInt("DailyCounter", 2);
        store().setInt("weeklyUpdate", c.d1);
        store().setInt(UpdateManager::kDayNumberKey, static_cast<int32_t>(LocalDate::dayNumberOf(c.y1, c.m1, c.d1)));
        EXPECT_EQ(checkOn(c.y2, c.m2, c.d2), c.due);
        EXPECT_EQ(store().getInt("weeklyUpdate"), c.due ? c.d2 : c.d1);
        EXPECT_EQ(store().getInt("DailyCounter"), c.due ? 3 : 2);
    }
}

// A store from before the day number was kept has the day of the month alone: the last
// refresh is taken as the latest such day, and from then on the day number is kept.
TEST_F(UpdateManagerTest, AStoreWithTheDayOfTheMonthAloneStillRefreshesAcrossAMonthEnd) {
    struct Case {
        int stored, y, m, d;
        bool due;
    };
    const Case cases[] = {{3, 2026, 5, 9, false},  {3, 2026, 5, 10, true}, {28, 2026, 2, 4, true},
                          {31, 2026, 4, 6, false}, {31, 2026, 4, 7, true}, {0, 2026, 4, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " -> " + std::to_string(c.m) + "/" + std::to_string(c.d));
        // An engine of its own per case: its store starts from the two keys of old only.
        Harness old(
            std::filesystem::path{},
            [](Registry& r) { r.add<RefreshCounter>("RefreshCounter").method("Hit", &RefreshCounter::Hit); },
            [this](EngineConfig& cfg) { cfg.clock = clock_; });
        old.engine().store().setInt("DailyCounter", 6);
        old.engine().store().setInt("weeklyUpdate", c.stored);
        ASSERT_TRUE(old.load(kScene, 0));
        clock_->set(LocalDate::dayNumberOf(c.y, c.m, c.d) * 86400 + 10 * 3600, 0);
        old.comp<UpdateManager>("/D").CheckForDayUpdate();
        EXPECT_EQ(old.comp<RefreshCounter>("/D").hits, c.due ? 1 : 0);
        if (c.due) {
            EXPECT_EQ(old.engine().store().getInt("DailyCounter"), 0);  // 6 + 1 wraps to 0
            EXPECT_EQ(old.engine().store().getInt(UpdateManager::kDayNumberKey), LocalDate::dayNumberOf(c.y, c.m, c.d));
        }
    }
}
