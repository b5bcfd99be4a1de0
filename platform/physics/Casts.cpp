#include "platform/physics/Casts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Entry distance of a ray into an oriented box grown by `grow`; false when missed or when the
// ray starts inside. `axisOut` and `signOut` name the face entered.
bool rayBox(const Ray& r, vec3 c, const vec3 axis[3], vec3 half, float& tEnter, int& axisOut, float& signOut) {
    float t0 = -std::numeric_limits<float>::infinity(), t1 = std::numeric_limits<float>::infinity();
    vec3 d = r.origin - c;
    bool inside = true;
    axisOut = 0;
    signOut = 1;
    for (int i = 0; i < 3; ++i) {
        float o = glm::dot(d, axis[i]);
        float v = glm::dot(r.direction, axis[i]);
        if (std::abs(o) > half[i]) inside = false;
        if (std::abs(v) < 1e-9f) {
            if (std::abs(o) > half[i]) return false;
            continue;
        }
        float a = (-half[i] - o) / v, b = (half[i] - o) / v;
        float sign = -1;
        if (a > b) {
            std::swap(a, b);
            sign = 1;
        }
        if (a > t0) {
            t0 = a;
            axisOut = i;
            signOut = sign;
        }
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    if (inside || t1 < 0 || t0 < 0) return false;
    tEnter = t0;
    return true;
}

bool raySphere(const Ray& r, vec3 c, float radius, float& t) {
    vec3 m = r.origin - c;
    float cc = glm::dot(m, m) - radius * radius;
    if (cc <= 0) return false;  // starts inside
    float b = glm::dot(m, r.direction);
    if (b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t >= 0;
}

}  // namespace

namespace casts {

bool ray(const Ray& r, const WorldShape& s, CastHit& hit) {
    float t;
    if (s.sphere) {
        if (!raySphere(r, s.c, s.radius, t)) return false;
        hit.point = r.origin + r.direction * t;
        vec3 n = hit.point - s.c;
        hit.normal = glm::dot(n, n) > 0 ? glm::normalize(n) : -r.direction;
    } else {
        int axis;
        float sign;
        if (!rayBox(r, s.c, s.axis, s.half, t, axis, sign)) return false;
        hit.point = r.origin + r.direction * t;
        hit.normal = s.axis[axis] * sign;
    }
    hit.distance = t;
    return true;
}

bool sphere(const Ray& r, float rad, const WorldShape& s, CastHit& hit) {
    float t;
    if (s.sphere) {
        if (!raySphere(r, s.c, s.radius + rad, t)) return false;
        vec3 centre = r.origin + r.direction * t;
        vec3 n = centre - s.c;
        hit.normal = glm::dot(n, n) > 0 ? glm::normalize(n) : -r.direction;
        hit.point = s.c + hit.normal * s.radius;
        hit.distance = t;
        return true;
    }
    auto gap = [&](float at, vec3& closest) {
        vec3 centre = r.origin + r.direction * at;
        closest = shapes::closestOnBox(s.c, s.axis, s.half, centre);
        return glm::length(centre - closest) - rad;
    };
    vec3 q;
    if (gap(0, q) <= 0) return false;  // overlapping at the start
    int axis;
    float sign;
    // The grown box holds the rounded one, so its entry is a safe place to start.
    if (!rayBox(r, s.c, s.axis, s.half + vec3(rad), t, axis, sign)) return false;
    // Conservative advancement: the gap shrinks at most as fast as the sphere moves.
    for (int it = 0; it < 64; ++it) {
        float g = gap(t, q);
        if (g < 1e-4f) {
            vec3 centre = r.origin + r.direction * t;
            vec3 n = centre - q;
            hit.normal = glm::dot(n, n) > 0 ? glm::normalize(n) : -r.direction;
            hit.point = q;
            hit.distance = t;
            return true;
        }
        t += g;
        // Past the far side of the grown box: missed the rounded corner.
        vec3 local = r.origin + r.direction * t - s.c;
        bool out = false;
        for (int i = 0; i < 3; ++i)
            if (std::abs(glm::dot(local, s.axis[i])) > s.half[i] + rad + 1e-3f) out = true;
        if (out && glm::dot(local, r.direction) > 0) return false;
    }
    return false;
}

}  // namespace casts
