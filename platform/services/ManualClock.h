#pragma once
#include <cstdint>

#include "platform/services/Clock.h"

// A clock that only moves when told to: tests set it and step it by hours or days.
class ManualClock : public Clock {
public:
    explicit ManualClock(int64_t utc = 1767225600, int offset = 0) : utc_(utc), offset_(offset) {}  // 2026-01-01
    int64_t utcNowSeconds() const override { return utc_; }
    int localOffsetSeconds() const override { return offset_; }
    void set(int64_t utc) { utc_ = utc; }
    void set(int64_t utc, int offset) {
        utc_ = utc;
        offset_ = offset;
    }
    void step(int64_t seconds) { utc_ += seconds; }
    void setLocalOffset(int seconds) { offset_ = seconds; }

private:
    int64_t utc_;
    int offset_;
};
