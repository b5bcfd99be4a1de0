/*
 * Checks the real clock against the C library's time and zone, and the settable clock that a
 * Harness puts in its engine instead.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/services/ManualClock.h"
#include "platform/services/SystemClock.h"
#include "tests/support/Harness.h"

TEST(ClockTest, SystemClockReadsTheDeviceClockAndZone) {
    SystemClock c;
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const int64_t now = c.utcNowSeconds();
    EXPECT_GE(now, before);
    // Two seconds of slack allow for the second turning over between the readings.
    EXPECT_LE(now, before + 2);
    std::time_t t = static_cast<std::time_t>(now);
    std::tm local{};
    ASSERT_NE(localtime_r(&t, &local), nullptr);
    EXPECT_EQ(c.localOffsetSeconds(), local.tm_gmtoff);
}

TEST(ClockTest, TheProgramGetsTheSystemClockAndTestsAManualOne) {
    EngineConfig cfg;
    cfg.memoryStore = true;
    cfg.echoLog = false;
    Engine plain(cfg);
    EXPECT_NE(dynamic_cast<const SystemClock*>(&plain.clock()), nullptr);

    Harness h;
    ASSERT_EQ(&h.engine().clock(), &h.clock());
    const int64_t t0 = h.clock().utcNowSeconds();
    h.seconds(2);
    EXPECT_EQ(h.clock().utcNowSeconds(), t0) << "moves only when told";
    // Changes are made on the harness's clock and read through the engine, which works because
    // both are the same object.
    h.clock().step(-3600);
    EXPECT_EQ(h.engine().clock().utcNowSeconds(), t0 - 3600);
    h.clock().set(42);
    h.clock().setLocalOffset(-7200);
    EXPECT_EQ(h.engine().clock().utcNowSeconds(), 42);
    EXPECT_EQ(h.engine().clock().localOffsetSeconds(), -7200);
}
