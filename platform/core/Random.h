#pragma once
#include <cstdint>
#include <random>

#include "platform/core/Math.h"

// Seedable random source, so headless runs repeat exactly.
class Random {
public:
    explicit Random(uint32_t seed = 1) : gen_(seed) {}
    void seed(uint32_t s) { gen_.seed(s); }
    // Uniform in [lo, hi); returns lo when the range is empty.
    int range(int lo, int hiExclusive);
    float range(float lo, float hi);
    float value();  // [0, 1)
    vec3 insideUnitSphere();

private:
    std::mt19937 gen_;
};
