#pragma once
#include <cstdint>

// Wall-clock time for what follows the calendar (daily reward, weekly content refresh).
// The local date is UTC now plus the local offset; see LocalDate.h.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t utcNowSeconds() const = 0;
    // Seconds east of UTC, daylight saving included.
    virtual int localOffsetSeconds() const = 0;
};

// Tests and the headless runner: time stands where it is set and moves only when stepped.
class ManualClock : public Clock {
public:
    explicit ManualClock(int64_t utcSeconds = 0, int offsetSeconds = 0) : utc_(utcSeconds), offset_(offsetSeconds) {}
    int64_t utcNowSeconds() const override { return utc_; }
    int localOffsetSeconds() const override { return offset_; }
    void set(int64_t utcSeconds, int offsetSeconds = 0) {
        utc_ = utcSeconds;
        offset_ = offsetSeconds;
    }
    void step(int64_t seconds) { utc_ += seconds; }

private:
    int64_t utc_;
    int offset_;
};
