#pragma once
#include <cstdint>

// The wall clock as the game reads it: UTC seconds since 1970 and the device's local offset.
// Tests use a ManualClock; the program a SystemClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t utcNowSeconds() const = 0;
    virtual int localOffsetSeconds() const = 0;
};
