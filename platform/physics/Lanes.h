#pragma once
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/physics/Aabb.h"

// Four float lanes (GCC and Clang vector extensions, SSE on x86 and NEON on ARM), for the tests
// every moving collider takes: a few vector instructions instead of a chain of scalar ones.
// Positions and sizes sit in lanes 0-2 with lane 3 zero unless said otherwise.
typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));

inline F4 lanes(vec3 v) { return F4{v.x, v.y, v.z, 0}; }
inline vec3 xyz(F4 v) { return {v[0], v[1], v[2]}; }
inline F4 abs4(F4 v) { return reinterpret_cast<F4>(reinterpret_cast<I4>(v) & 0x7fffffff); }
// Whether every lane of a comparison holds.
inline bool all(I4 m) {
#if defined(__SSE__)
    return __builtin_ia32_movmskps(reinterpret_cast<F4>(m)) == 15;
#else
    return (m[0] & m[1] & m[2] & m[3]) != 0;
#endif
}

// Bounds in lanes, the broad phase's unit; the fourth lanes are zero, so they always pass.
struct Box4 {
    F4 min{}, max{};
};
inline Box4 box4(const Aabb& b) { return {lanes(b.min), lanes(b.max)}; }
