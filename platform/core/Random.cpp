/*
 * Draws come from one generator, so results depend on the seed and the call order.
 */
#include "platform/core/Random.h"

int Random::range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    // The distribution includes both ends, hence the minus one: range(0, 3) yields 0, 1 or 2.
    std::uniform_int_distribution<int> d(lo, hiExclusive - 1);
    return d(gen_);
}

float Random::range(float lo, float hi) {
    if (hi <= lo) return lo;
    std::uniform_real_distribution<float> d(lo, hi);
    return d(gen_);
}

float Random::value() { return range(0.f, 1.f); }

vec3 Random::insideUnitSphere() {
    // Rejection sampling keeps the distribution uniform over the ball.
    for (;;) {
        vec3 p{range(-1.f, 1.f), range(-1.f, 1.f), range(-1.f, 1.f)};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}
