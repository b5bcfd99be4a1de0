#pragma once
#include <cstdint>

class Clock;

// A calendar day in the device's time zone. `dayNumber` counts days since 1970-01-01, so the
// distance between two dates never depends on month lengths.
struct LocalDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int64_t dayNumber = 0;

    static LocalDate fromDayNumber(int64_t dayNumber);
    static LocalDate today(const Clock& clock);
    static int64_t dayNumberOf(int year, int month, int day);
    static int daysInMonth(int year, int month);
};
