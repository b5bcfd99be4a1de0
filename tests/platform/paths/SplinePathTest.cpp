/*
 * Checks arc-length lookups on a spline built from control points, and a cursor that moves along
 * it at a given speed. The tests build a path through one helper, then compare position, tangent,
 * rotation and closest distance with shapes whose answers can be worked out by hand, or with each
 * other. An uneven curve shared through a fixture shows that distance does not depend on control
 * point spacing. Other tests cover clamping on open paths, wrapping on closed ones, and input that
 * must be refused without changing the path.
 */
#include "platform/paths/SplinePath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

void expectNear(vec3 a, vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Uses EXPECT_TRUE because gtest's fatal ASSERT macros cannot be used in a function that returns a
// value. A refused point list therefore fails the test but still returns the path. The list is
// taken by value, so the caller's points stay usable for comparison.
SplinePath makePath(std::vector<vec3> points, bool closed = false) {
    SplinePath path;
    std::string error;
    EXPECT_TRUE(path.setPoints(std::move(points), closed, error)) << error;
    return path;
}

// Control points spaced from 1 m to 40 m apart, with climbs and bends.
class UnevenPath : public ::testing::Test {
protected:
    std::vector<vec3> points{{0, 0, 0}, {2, 0, 0}, {3, 0, 1}, {20, 0, 6}, {22, 1, 8}, {60, 2, -10}};
    // Must be declared after points, since members are initialised in declaration order and this
    // one reads them.
    SplinePath path = makePath(points);
};

}  // namespace

TEST(SplinePath, TwoPointPathIsAnExactLine) {
    // The offset is (3, 4, 0), so the length is 5 and the unit direction is (0.6, 0.8, 0). At
    // distance 2.5 the point is (2.5, 4, 3).
    SplinePath path = makePath({{1, 2, 3}, {4, 6, 3}});
    EXPECT_FLOAT_EQ(path.length(), 5.0f);
    for (float d : {0.0f, 1.0f, 2.5f, 4.9f, 5.0f}) {
        vec3 p = path.pointAt(d);
        EXPECT_FLOAT_EQ(p.x, 1 + 0.6f * d);
        EXPECT_FLOAT_EQ(p.y, 2 + 0.8f * d);
        EXPECT_FLOAT_EQ(p.z, 3);
        vec3 t = path.tangentAt(d);
        EXPECT_FLOAT_EQ(t.x, 0.6f);
        EXPECT_FLOAT_EQ(t.y, 0.8f);
        EXPECT_FLOAT_EQ(t.z, 0);
    }
    // Distances outside an open path give exactly its end points, with no extrapolation.
    EXPECT_EQ(path.pointAt(-1), vec3(1, 2, 3));
    EXPECT_EQ(path.pointAt(7), vec3(4, 6, 3));
}

TEST(SplinePath, QuarterCircleFollowsTheArc) {
    const float r = 20;
    std::vector<vec3> points;
    for (int deg = 0; deg <= 90; deg += 15) {
        float a = glm::radians(static_cast<float>(deg));
        points.push_back({r * std::cos(a), 0, r * std::sin(a)});
    }
    SplinePath path = makePath(points);
    // The arc is about 31.4 m long, so the 1% tolerance allows about 0.31 m.
    EXPECT_NEAR(path.length(), std::numbers::pi_v<float> * r / 2, 0.01f * std::numbers::pi_v<float> * r / 2);
    for (float f = 0; f <= 1; f += 0.05f) {
        vec3 p = path.pointAt(f * path.length());
        EXPECT_NEAR(glm::length(p), r, 0.01f * r) << "at fraction " << f;
        EXPECT_NEAR(p.y, 0, 1e-5f);
    }
}

TEST_F(UnevenPath, EqualTimeStepsCoverEqualDistances) {
    const float speed = 5, dt = 0.05f;  // 0.25 m a step
    PathCursor cursor;
    vec3 prev = path.pointAt(0);
    int steps = 0;
    bool ended = false;
    while (!ended) {
        ended = cursor.advance(path, speed, dt);
        vec3 p = path.pointAt(cursor.distance);
        float moved = glm::distance(prev, p);
        // The last step is cut short at the end of the path, so only the steps before it must
        // cover the full 0.25 m.
        if (!ended) {
            EXPECT_NEAR(moved, speed * dt, 0.01f * speed * dt) << "step " << steps;
        }
        prev = p;
        ++steps;
        // Stops the test if the cursor never reports the end, which would otherwise loop forever.
        ASSERT_LT(steps, 10000);
    }
    EXPECT_NEAR(static_cast<float>(steps), path.length() / (speed * dt), 1.0f);
    EXPECT_EQ(prev, points.back());
}

TEST_F(UnevenPath, PassesThroughEveryControlPoint) {
    // Starts below zero so that the first control point, at distance 0, passes the strict
    // comparison.
    float last = -1;
    for (vec3 cp : points) {
        float d = path.closestDistance(cp);
        expectNear(path.pointAt(d), cp, 1e-3f);
        EXPECT_GT(d, last);  // in order along the path
        last = d;
    }
    EXPECT_FLOAT_EQ(last, path.length());
}

TEST_F(UnevenPath, TangentAndRotationFollowTheCurve) {
    const float h = 0.05f;
    // Staying h away from both ends keeps both samples of the central difference on the path,
    // where clamping would distort them.
    for (float d = h; d < path.length() - h; d += 0.37f) {
        vec3 t = path.tangentAt(d);
        EXPECT_NEAR(glm::length(t), 1, 1e-5f);
        vec3 numeric = glm::normalize(path.pointAt(d + h) - path.pointAt(d - h));
        EXPECT_GT(glm::dot(t, numeric), 0.999f) << "at " << d;

        quat q = path.rotationAt(d);
        expectNear(q * kForward, t, 1e-4f);
        // A level right vector rules out roll, and an up vector with positive y rules out the
        // upside-down solution.
        EXPECT_NEAR((q * kRight).y, 0, 1e-4f) << "rolled at " << d;
        EXPECT_GT((q * kUp).y, 0);
    }
}

// Here the forward direction is parallel to world up, so up alone cannot fix the heading. The
// result must still be a unit quaternion that points along the path.
TEST(SplinePath, RotationOnAVerticalPathIsStillValid) {
    SplinePath path = makePath({{0, 0, 0}, {0, 10, 0}});
    quat q = path.rotationAt(5);
    expectNear(q * kForward, kUp, 1e-5f);
    EXPECT_NEAR(glm::length(q), 1, 1e-5f);
}

TEST_F(UnevenPath, CursorClampsAtBothEnds) {
    const float len = path.length();
    struct Case {
        float start;
        float speed;
        float expected;
        bool hit;
    };
    // Each step lasts 0.1 s, so speed 5 covers 0.5 m. A hit means the step pushed against an end:
    // resting at the end with speed 0 is not one, nor is leaving it backwards. A NaN speed leaves
    // the distance unchanged.
    const Case cases[] = {
        {0, -5, 0, true},    {0.2f, -5, 0, true},          {0, 5, 0.5f, false},  {len - 0.1f, 5, len, true},
        {len, 5, len, true}, {len, -5, len - 0.5f, false}, {len, 0, len, false}, {3, NAN, 3, false},
    };
    for (const Case& c : cases) {
        PathCursor cursor{c.start};
        EXPECT_EQ(cursor.advance(path, c.speed, 0.1f), c.hit) << "from " << c.start << " at " << c.speed;
        EXPECT_NEAR(cursor.distance, c.expected, 1e-4f) << "from " << c.start << " at " << c.speed;
    }
    EXPECT_EQ(path.pointAt(-10), points.front());
    EXPECT_EQ(path.pointAt(len + 10), points.back());
}

TEST(SplinePath, ClosedLoopWraps) {
    SplinePath path = makePath({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    const float len = path.length();
    EXPECT_GT(len, 40);  // longer than the square it passes through
    EXPECT_LT(len, 48);
    EXPECT_TRUE(path.closed());

    expectNear(path.pointAt(len), vec3(0), 1e-5f);
    expectNear(path.pointAt(len + 3), path.pointAt(3), 1e-3f);
    expectNear(path.pointAt(-3), path.pointAt(len - 3), 1e-3f);
    expectNear(path.pointAt(5 * len + 1), path.pointAt(1), 1e-2f);
    // No kink at the seam.
    EXPECT_GT(glm::dot(path.tangentAt(len - 0.01f), path.tangentAt(0.01f)), 0.999f);
    EXPECT_GT(glm::dot(path.tangentAt(0), path.tangentAt(len - 0.01f)), 0.999f);

    // Two metres forward from len - 1 passes the seam and lands on 1, and the same step back
    // returns to len - 1. Neither crossing counts as reaching an end.
    PathCursor cursor{len - 1};
    EXPECT_FALSE(cursor.advance(path, 20, 0.1f));
    EXPECT_NEAR(cursor.distance, 1, 1e-3f);
    EXPECT_FALSE(cursor.advance(path, -20, 0.1f));
    EXPECT_NEAR(cursor.distance, len - 1, 1e-3f);

    // The seam is both 0 and len, so the result must stay in the half-open range that gives each
    // point one distance.
    float seam = path.closestDistance({-0.5f, 0, 0.1f});
    EXPECT_GE(seam, 0);
    EXPECT_LT(seam, len);
}

TEST(SplinePath, RejectsTooFewDistinctPoints) {
    struct Case {
        const char* name;
        std::vector<vec3> points;
        bool closed;
    };
    // A loop needs three distinct points, and a last point equal to the first does not count as
    // another. A non-finite point refuses the whole list, even though two usable points remain.
    const Case cases[] = {
        {"none", {}, false},
        {"one", {{1, 2, 3}}, false},
        {"all identical", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, false},
        {"loop of two", {{0, 0, 0}, {5, 0, 0}}, true},
        {"loop back onto start", {{0, 0, 0}, {5, 0, 0}, {0, 0, 0}}, true},
        {"not finite", {{0, 0, 0}, {NAN, 0, 0}, {5, 0, 0}}, false},
    };
    SplinePath path = makePath({{0, 0, 0}, {3, 0, 4}});
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(path.setPoints(c.points, c.closed, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // A failed load keeps the old route.
        EXPECT_FLOAT_EQ(path.length(), 5) << c.name;
        EXPECT_EQ(path.points().size(), 2u) << c.name;
        EXPECT_FALSE(path.closed()) << c.name;
    }

    // A path that was never given points still answers lookups, with the origin and the default
    // forward direction.
    SplinePath unset;
    EXPECT_EQ(unset.length(), 0);
    EXPECT_EQ(unset.pointAt(3), vec3(0));
    EXPECT_EQ(unset.tangentAt(3), kForward);
}

TEST(SplinePath, DropsConsecutiveDuplicates) {
    SplinePath clean = makePath({{0, 0, 0}, {4, 0, 0}, {4, 0, 6}});
    SplinePath dup = makePath({{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 0, 6}});
    EXPECT_EQ(dup.points(), clean.points());
    EXPECT_FLOAT_EQ(dup.length(), clean.length());
}

TEST(SplinePath, ClosestDistanceOnALine) {
    SplinePath path = makePath({{0, 0, 0}, {10, 0, 0}});
    EXPECT_FLOAT_EQ(path.closestDistance({3, 5, 2}), 3);
    EXPECT_FLOAT_EQ(path.closestDistance({-4, 1, 0}), 0);
    // Points beyond an end project onto that end, so x = 15 gives 10 and x = -4 gives 0.
    EXPECT_FLOAT_EQ(path.closestDistance({15, 0, -1}), 10);
}

TEST_F(UnevenPath, ClosestDistanceBesideTheCurve) {
    for (float d = 1; d < path.length() - 1; d += 3.1f) {
        // The cross product with up gives a horizontal direction at right angles to the curve, so
        // a small shift along it should leave the closest distance nearly unchanged.
        vec3 side = glm::normalize(glm::cross(path.tangentAt(d), kUp));
        EXPECT_NEAR(path.closestDistance(path.pointAt(d) + 0.3f * side), d, 0.05f) << "at " << d;
    }
}
