/*
 * Reads the system clock in whole seconds and derives the local time zone's offset from it.
 */
#include "platform/services/SystemClock.h"

#include <chrono>
#include <ctime>

int64_t SystemClock::utcNowSeconds() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

int SystemClock::localOffsetSeconds() const {
    std::time_t now = static_cast<std::time_t>(utcNowSeconds());
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    // Seconds east of UTC at this moment: two hours ahead gives 7200.
    return static_cast<int>(local.tm_gmtoff);
}
