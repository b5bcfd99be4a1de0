/*
 * Converts between day numbers and calendar dates with the chrono calendar, and finds today from a
 * clock's UTC time and local offset.
 */
#include "platform/services/LocalDate.h"

#include <chrono>

#include "platform/services/Clock.h"

LocalDate LocalDate::fromDayNumber(int64_t n) {
    using namespace std::chrono;
    year_month_day ymd{sys_days{days{n}}};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())), n};
}

LocalDate LocalDate::today(const Clock& clock) {
    int64_t local = clock.utcNowSeconds() + clock.localOffsetSeconds();
    // Floor division: times before 1970 still land on the right day.
    int64_t n = local / 86400;
    // Division truncates toward zero: -1 second gives quotient 0 and remainder -1, so the day
    // becomes -1, which is 1969-12-31.
    if (local % 86400 < 0) --n;
    return fromDayNumber(n);
}

int64_t LocalDate::dayNumberOf(int year, int month, int day) {
    using namespace std::chrono;
    sys_days d{std::chrono::year{year} / static_cast<unsigned>(month) / static_cast<unsigned>(day)};
    return d.time_since_epoch().count();
}

int LocalDate::daysInMonth(int year, int month) {
    using namespace std::chrono;
    // The calendar type handles leap years: February gives 29 in 2024 and 28 in 2025.
    year_month_day_last l{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} / last};
    return static_cast<int>(static_cast<unsigned>(l.day()));
}
