#pragma once
#include "platform/core/Math.h"

#include <string>
#include <vector>

// A smooth route through authored control points (centripetal Catmull-Rom, which
// never loops or cusps between distinct points), looked up by distance travelled
// rather than by curve parameter so vehicles move at the speed they are given.
class SplinePath {
public:
    // Consecutive duplicate points are dropped. An open path needs at least 2
    // distinct points, a closed loop 3. On failure the path is left unchanged.
    bool setPoints(std::vector<vec3> points, bool closed, std::string& error);

    const std::vector<vec3>& points() const { return points_; }
    bool closed() const { return closed_; }
    bool empty() const { return samples_.empty(); }
    float length() const { return length_; }

    // Clamped to [0, length] on an open path, wrapped into [0, length) on a loop;
    // non-finite distances become 0.
    float normalizeDistance(float distance) const;

    vec3 pointAt(float distance) const;
    vec3 tangentAt(float distance) const;   // unit direction of travel
    quat rotationAt(float distance) const;  // rotation * kForward == tangentAt, kept upright about kUp
    float closestDistance(vec3 p) const;    // distance along the path of the point nearest p

private:
    struct Sample {
        vec3 position;
        vec3 tangent;
        float distance;
    };

    // Index i of the sample span [i, i+1] holding an already normalised distance,
    // with the fraction through it.
    size_t locate(float distance, float& fraction) const;

    std::vector<vec3> points_;
    std::vector<Sample> samples_;
    float length_ = 0;
    bool closed_ = false;
};

// Advances a distance along a path by a signed speed.
struct PathCursor {
    float distance = 0;
    // Returns true if it hit an end of an open path and was clamped; loops wrap.
    bool advance(const SplinePath& path, float signedSpeed, float dt);
};
