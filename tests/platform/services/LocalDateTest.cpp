/*
 * Checks the calendar arithmetic of LocalDate, mostly with a ManualClock set to a UTC time in
 * seconds and an offset in seconds. One last test compares it with the C library on the real
 * clock.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/services/LocalDate.h"
#include "platform/services/ManualClock.h"
#include "platform/services/SystemClock.h"

TEST(LocalDateTest, LocalDateIsUtcPlusTheOffsetAndDayNumbersIgnoreMonthLengths) {
    ManualClock clock;
    const int64_t jan31_2025_2300 = LocalDate::dayNumberOf(2025, 1, 31) * 86400 + 23 * 3600;
    clock.set(jan31_2025_2300, 0);
    LocalDate d = LocalDate::today(clock);
    EXPECT_EQ(d.year, 2025);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 31);
    clock.set(jan31_2025_2300, 3600);  // one hour east: already February
    d = LocalDate::today(clock);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 1);
    // 23:00 on the 31st minus 24 hours is 23:00 on the 30th.
    clock.set(jan31_2025_2300, -24 * 3600);  // a day west
    EXPECT_EQ(LocalDate::today(clock).day, 30);
    clock.set(jan31_2025_2300, 0);
    // 28 days lead from 31 January to 28 February, and the 29th reaches 1 March.
    clock.step(29 * 86400);  // to 1 March: 2025 is no leap year
    d = LocalDate::today(clock);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(d.dayNumber - LocalDate::dayNumberOf(2025, 1, 31), 29);
    // Division that truncates would turn -1 / 86400 into 0, so the day number has to round down.
    clock.set(-1, 0);  // a second before 1970: the day before, not day 0
    EXPECT_EQ(LocalDate::today(clock).dayNumber, -1);
    EXPECT_EQ(LocalDate::daysInMonth(2024, 2), 29);
    EXPECT_EQ(LocalDate::daysInMonth(2025, 2), 28);
    EXPECT_EQ(LocalDate::daysInMonth(2025, 4), 30);
    EXPECT_EQ(LocalDate::fromDayNumber(0).year, 1970);
}

TEST(LocalDateTest, TodayOnTheSystemClockIsTheDeviceDate) {
    SystemClock clock;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(LocalDate::today(clock).day, local.tm_mday);
}
