#include "platform/services/SystemClock.h"

#include <chrono>
#include <ctime>

int64_t SystemClock::utcNowSeconds() const {
    // Qualified: a coroutine's `seconds(t)` wait (core/Routine.h) may be in scope too.
    namespace chrono = std::chrono;
    return chrono::duration_cast<chrono::seconds>(chrono::system_clock::now().time_since_epoch()).count();
}

int SystemClock::localOffsetSeconds() const {
    std::time_t now = static_cast<std::time_t>(utcNowSeconds());
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    // Seconds east of UTC at this moment: two hours ahead gives 7200.
    return static_cast<int>(local.tm_gmtoff);
}
