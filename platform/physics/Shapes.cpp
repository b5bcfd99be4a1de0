/*
 * Turns a shape's own fields and a body's pose into a world-space shape, and tests two such shapes
 * for overlap. localOf packs the fields, computeAt fills in centre, size, bounds and the valid
 * flag, and overlap works from those results alone. An unrotated body takes the cheaper squareAt
 * path, which lets overlap settle two unturned boxes by their bounds.
 */
#include "platform/physics/Shapes.h"

#include <algorithm>
#include <cmath>


namespace shapes {

bool finite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Walks from the centre along each axis by the clamped projection of p. Axes must be unit length
// and half not negative, as std::clamp needs low <= high. A point inside the box comes back as
// itself, up to rounding.
vec3 closestOnBox(vec3 c, const vec3 axis[3], vec3 half, vec3 p) {
    vec3 d = p - c;
    vec3 q = c;
    for (int i = 0; i < 3; ++i) {
        float t = std::clamp(glm::dot(d, axis[i]), -half[i], half[i]);
        q += axis[i] * t;
    }
    return q;
}

LocalShape localOf(const ShapeDef& def) {
    LocalShape l;
    l.center = lanes(def.center);
    if (def.kind == ShapeKind::Sphere)
        l.size[3] = def.radius;
    else
        l.size = lanes(def.size);
    return l;
}

void computeAt(const LocalShape& l, bool sphere, vec3 pos, quat rot, vec3 scale, WorldShape& s) {
    s.sphere = sphere;
    if (isSquare(rot)) {
        F4 c, reach;
        s.valid = squareAt(l, sphere, lanes(pos), lanes(scale), c, reach);
        s.c = xyz(c);
        if (sphere)
            s.radius = reach[0];
        else
            s.half = xyz(reach);
        // Axes are rewritten only after a turned pose, so a reused shape must hold its default
        // axes or those of an earlier call.
        if (s.turned) {
            s.axis[0] = vec3(1, 0, 0);
            s.axis[1] = vec3(0, 1, 0);
            s.axis[2] = vec3(0, 0, 1);
            s.turned = false;
        }
        s.bounds = {xyz(c - reach), xyz(c + reach)};
        return;
    }
    s.c = pos + rot * (scale * xyz(l.center));
    if (sphere) {
        vec3 a = glm::abs(scale);
        s.radius = std::abs(l.radius()) * std::max({a.x, a.y, a.z});
        s.valid = bothFinite(s.c, vec3(s.radius));
        s.bounds = {s.c - vec3(s.radius), s.c + vec3(s.radius)};
        return;
    }
    s.half = glm::abs(xyz(l.size) * scale) * 0.5f;
    glm::mat3 r = glm::mat3_cast(glm::normalize(rot));
    for (int i = 0; i < 3; ++i) s.axis[i] = r[i];
    // Sums what the three box axes reach along each world axis: half sizes of 1 turned 45 degrees
    // about y reach 0.707 + 0.707 = 1.414 in x.
    const vec3 e = glm::abs(r[0]) * s.half.x + glm::abs(r[1]) * s.half.y + glm::abs(r[2]) * s.half.z;
    s.valid = bothFinite(s.c, e) && bothFinite(r[0], r[1]) && finite(r[2]);
    s.turned = true;
    s.bounds = {s.c - e, s.c + e};
}

bool overlap(const WorldShape& a, const WorldShape& b) {
    // NaN bounds would fail both comparisons below and so never separate the pair; the flag has to
    // be read first.
    if (!a.valid || !b.valid) return false;
    for (int i = 0; i < 3; ++i)
        if (a.bounds.max[i] < b.bounds.min[i] || b.bounds.max[i] < a.bounds.min[i]) return false;
    if (a.sphere && b.sphere) {
        float r = a.radius + b.radius;
        vec3 d = a.c - b.c;
        return glm::dot(d, d) <= r * r;
    }
    if (a.sphere || b.sphere) {
        const WorldShape& s = a.sphere ? a : b;
        const WorldShape& box = a.sphere ? b : a;
        vec3 q = closestOnBox(box.c, box.axis, box.half, s.c);
        vec3 d = q - s.c;
        return glm::dot(d, d) <= s.radius * s.radius;
    }
    // Boxes square to the world are their bounds.
    if (!a.turned && !b.turned) return true;
    // Separating axes of two oriented boxes: 3 + 3 face normals and 9 edge crosses.
    float R[3][3], AbsR[3][3];
    // Near-parallel edges have a cross product close to zero; this margin keeps rounding there
    // from passing for a gap.
    const float eps = 1e-6f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(a.axis[i], b.axis[j]);
            AbsR[i][j] = std::abs(R[i][j]) + eps;
        }
    vec3 tw = b.c - a.c;
    float t[3] = {glm::dot(tw, a.axis[0]), glm::dot(tw, a.axis[1]), glm::dot(tw, a.axis[2])};
    const vec3& ea = a.half;
    const vec3& eb = b.half;
    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        if (std::abs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        float tb = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::abs(tb) > ra + eb[j]) return false;
    }
    // Tests the cross of a's axis i and b's axis j, projected through entries of R. It is not
    // normalised, but both sides of the comparison carry its length, so the answer holds.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            float d = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::abs(d) > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace shapes
