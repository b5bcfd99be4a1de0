#pragma once
#include "platform/services/Clock.h"

// The device's own clock and time zone.
class SystemClock : public Clock {
public:
    int64_t utcNowSeconds() const override;
    int localOffsetSeconds() const override;
};
