/*
 * Samples a curve through control points densely once, storing position, tangent and travelled
 * distance, so later lookups are a binary search and a linear blend that never evaluate the curve.
 * Lookups test for an empty path, then normalise the distance, because locate needs at least two
 * samples and a distance within the path.
 */
#include "platform/paths/SplinePath.h"

#include <algorithm>
#include <cmath>

namespace {

// Neighbouring points this close count as one: a repeated point would make a zero knot step, and
// catmullRom divides by those steps.
constexpr float kDuplicateEpsilon = 1e-4f;
// Samples at most half a metre apart, and closer on bends so straight
// interpolation between them strays no more than a millimetre from the curve.
constexpr float kSampleSpacing = 0.5f;
constexpr float kFlatness = 1e-3f;
// Bounds the halving to 2^12 = 4096 pieces per span, whatever the spacing and flatness tests say.
constexpr int kMaxDepth = 12;

bool finite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

vec3 normalizeOr(vec3 v, vec3 fallback) {
    float len = glm::length(v);
    return len > 1e-7f ? v / len : fallback;
}

// Barry-Goldman evaluation of the P1..P2 span at knot u in [t1, t2].
vec3 catmullRom(const vec3 (&p)[4], const float (&t)[4], float u) {
    // Three rounds of linear blends, which give exactly p[1] at u = t[1] and p[2] at u = t[2]. The
    // knots must strictly increase, as each line divides by a difference of two.
    vec3 a1 = ((t[1] - u) * p[0] + (u - t[0]) * p[1]) / (t[1] - t[0]);
    vec3 a2 = ((t[2] - u) * p[1] + (u - t[1]) * p[2]) / (t[2] - t[1]);
    vec3 a3 = ((t[3] - u) * p[2] + (u - t[2]) * p[3]) / (t[3] - t[2]);
    vec3 b1 = ((t[2] - u) * a1 + (u - t[0]) * a2) / (t[2] - t[0]);
    vec3 b2 = ((t[3] - u) * a2 + (u - t[1]) * a3) / (t[3] - t[1]);
    return ((t[2] - u) * b1 + (u - t[1]) * b2) / (t[2] - t[1]);
}

}  // namespace

bool SplinePath::setPoints(std::vector<vec3> points, bool closed, std::string& error) {
    std::vector<vec3> pts;
    pts.reserve(points.size());
    for (const vec3& p : points) {
        if (!finite(p)) {
            error = "path point is not a finite number";
            return false;
        }
        if (pts.empty() || glm::distance(pts.back(), p) > kDuplicateEpsilon) pts.push_back(p);
    }
    // A loop authored as A, B, C, A becomes A, B, C; the closing span is added below.
    if (closed && pts.size() > 1 && glm::distance(pts.back(), pts.front()) <= kDuplicateEpsilon) pts.pop_back();
    size_t needed = closed ? 3 : 2;
    if (pts.size() < needed) {
        error = "path needs at least " + std::to_string(needed) + " distinct points, got " + std::to_string(pts.size());
        return false;
    }

    const int n = static_cast<int>(pts.size());
    // Open ends get mirrored ghost points so the curve leaves the end along the first span.
    auto at = [&](int i) -> vec3 {
        // The second modulo handles negative indices: with n = 4, -1 becomes 3.
        if (closed) return pts[static_cast<size_t>((i % n + n) % n)];
        if (i < 0) return 2.0f * pts[0] - pts[1];
        if (i >= n) return 2.0f * pts[n - 1] - pts[n - 2];
        return pts[static_cast<size_t>(i)];
    };

    std::vector<Sample> samples;
    // Summed in double so that many small steps on a long path do not lose precision.
    double total = 0;
    auto push = [&](vec3 pos) {
        if (!samples.empty()) {
            float step = glm::distance(samples.back().position, pos);
            if (step < 1e-6f) {  // a stalled curve adds nothing; keep the exact end point
                samples.back().position = pos;
                return;
            }
            total += step;
        }
        samples.push_back({pos, vec3(0), static_cast<float>(total)});
    };

    const int spans = closed ? n : n - 1;
    if (!closed && n == 2) {
        // A lone straight span is exact as its two end points.
        push(pts[0]);
        push(pts[1]);
    } else {
        for (int s = 0; s < spans; ++s) {
            vec3 p[4] = {at(s - 1), at(s), at(s + 1), at(s + 2)};
            float t[4] = {0, 0, 0, 0};
            // Centripetal spacing: each knot step is the square root of the distance, so points 4
            // apart are 2 knots apart and points 9 apart are 3.
            for (int k = 1; k < 4; ++k) t[k] = t[k - 1] + std::sqrt(glm::distance(p[k - 1], p[k]));
            // Later spans start at the end point the previous one already pushed.
            if (s == 0) push(p[1]);
            // Pushes the samples after a up to and including b.
            auto refine = [&](auto& self, float ua, vec3 a, float ub, vec3 b, int depth) -> void {
                float um = 0.5f * (ua + ub);
                vec3 m = catmullRom(p, t, um);
                bool fine = glm::distance(a, b) <= kSampleSpacing && glm::distance(m, 0.5f * (a + b)) <= kFlatness;
                // An S-shaped span can pass through the middle of its chord and look flat, so each
                // span is halved at least twice before the test counts.
                if (depth >= kMaxDepth || (fine && depth >= 2)) {
                    push(b);
                    return;
                }
                // The first half goes before the second, so samples are pushed in order of travel
                // and their distances rise, as locate's binary search needs.
                self(self, ua, a, um, m, depth + 1);
                self(self, um, m, ub, b, depth + 1);
            };
            refine(refine, t[1], p[1], t[2], p[2], 0);
        }
    }

    // Central differences of the dense samples; a loop's seam sample sees both sides.
    const size_t last = samples.size() - 1;
    for (size_t i = 0; i <= last; ++i) {
        // A loop's first and last samples are the same place, so the seam skips the copy: last - 1
        // comes before 0, and 1 comes after last.
        vec3 prev = i > 0 ? samples[i - 1].position : (closed ? samples[last - 1].position : samples[0].position);
        vec3 next = i < last ? samples[i + 1].position : (closed ? samples[1].position : samples[last].position);
        vec3 along =
            i < last ? samples[i + 1].position - samples[i].position : samples[i].position - samples[i - 1].position;
        // Where the curve doubles back, both neighbours can coincide and cancel out; the single
        // step along the path then gives the direction.
        samples[i].tangent = normalizeOr(next - prev, normalizeOr(along, kForward));
    }

    points_ = std::move(pts);
    samples_ = std::move(samples);
    length_ = static_cast<float>(total);
    closed_ = closed;
    return true;
}

float SplinePath::normalizeDistance(float distance) const {
    if (!std::isfinite(distance) || length_ <= 0) return 0;
    if (!closed_) return std::clamp(distance, 0.0f, length_);
    // fmod keeps the sign, so on a loop of length 100, 250 gives 50 while -30 stays -30 and is
    // lifted to 70.
    float d = std::fmod(distance, length_);
    if (d < 0) d += length_;
    return d < length_ ? d : 0;  // d + length can round up to length
}

size_t SplinePath::locate(float distance, float& fraction) const {
    // Finds the first sample beyond the distance; the span starts one before it. With samples at
    // 0, 5 and 10, a distance of 7 gives span 1 and fraction 0.4.
    auto it = std::upper_bound(samples_.begin(), samples_.end(), distance,
                               [](float d, const Sample& s) { return d < s.distance; });
    size_t i = static_cast<size_t>(std::max<std::ptrdiff_t>(it - samples_.begin() - 1, 0));
    // The exact end lies past the last span start, so it becomes fraction 1 of the last span.
    i = std::min(i, samples_.size() - 2);
    float span = samples_[i + 1].distance - samples_[i].distance;
    // Far from the origin two close samples can share a float distance.
    fraction = span > 0 ? std::clamp((distance - samples_[i].distance) / span, 0.0f, 1.0f) : 0.0f;
    return i;
}

vec3 SplinePath::pointAt(float distance) const {
    if (samples_.empty()) return vec3(0);
    float f = 0;
    size_t i = locate(normalizeDistance(distance), f);
    return glm::mix(samples_[i].position, samples_[i + 1].position, f);
}

vec3 SplinePath::tangentAt(float distance) const {
    if (samples_.empty()) return kForward;
    float f = 0;
    size_t i = locate(normalizeDistance(distance), f);
    // Stands in when the two blended tangents cancel out.
    vec3 chord = normalizeOr(samples_[i + 1].position - samples_[i].position, kForward);
    return normalizeOr(glm::mix(samples_[i].tangent, samples_[i + 1].tangent, f), chord);
}

quat SplinePath::rotationAt(float distance) const {
    vec3 t = tangentAt(distance);
    // Straight up or down has no heading: pitch from +Z so right stays +X.
    if (glm::length(glm::cross(kUp, t)) < 1e-4f) return glm::quatLookAtLH(t, t.y > 0 ? -kForward : kForward);
    return glm::quatLookAtLH(t, kUp);
}

float SplinePath::closestDistance(vec3 p) const {
    if (samples_.empty()) return 0;
    float best = 0;
    float bestDist2 = INFINITY;
    for (size_t i = 0; i + 1 < samples_.size(); ++i) {
        vec3 a = samples_[i].position;
        vec3 ab = samples_[i + 1].position - a;
        // Projects p onto the span and clamps to its ends. All spans are tried, so the cost grows
        // with the sample count; on a tie the earlier span wins.
        float f = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        vec3 d = a + ab * f - p;
        float dist2 = glm::dot(d, d);
        if (dist2 < bestDist2) {
            bestDist2 = dist2;
            best = samples_[i].distance + f * (samples_[i + 1].distance - samples_[i].distance);
        }
    }
    // The closing sample of a loop sits at the full length, which is distance 0 again.
    return normalizeDistance(best);
}

bool PathCursor::advance(const SplinePath& path, float signedSpeed, float dt) {
    float next = distance + signedSpeed * dt;
    if (!std::isfinite(next)) {
        // A non-finite step is dropped and the cursor stays where it was.
        distance = path.normalizeDistance(distance);
        return false;
    }
    distance = path.normalizeDistance(next);
    // On an open path of length 100, going from 95 to 105 stops at 100 and returns true; landing
    // exactly on 100 returns false.
    return !path.closed() && distance != next;
}
