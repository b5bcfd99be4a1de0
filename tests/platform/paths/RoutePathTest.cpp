#include "platform/paths/PathFollower.h"
#include "platform/paths/RoutePath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/Registry.h"
#include "tests/support/Harness.h"

namespace {

// Takes its speed from a shared value every frame, then advances as the base does: the way the
// bus's own follower is built on this one.
class SharedSpeedFollower : public PathFollower {
public:
    static inline float shared = 0;
    void update(float dt) override {
        speed = shared;
        PathFollower::update(dt);
    }
};
void registerPathTestTypes(Registry& r) { r.add<SharedSpeedFollower>("SharedSpeedFollower").base("PathFollower"); }

// 30 m straight north, a bend to the east, 30 m straight east (the straights are exact lines).
std::string scene(const std::string& follower, bool routeActive = true, const std::string& points = "") {
    return R"({"objects": [
      {"name": "Route", "active": )" +
           std::string(routeActive ? "true" : "false") + R"(, "position": [5, 0, 5],
       "components": [{"type": "RoutePath", "points": )" +
           (points.empty() ? "[[0,0,0],[0,0,30],[0,0,40],[10,0,50],[20,0,50],[50,0,50]]" : points) + R"(}]},
      {"name": "Bus", "components": [)" +
           follower + R"(]}
    ]})";
}

std::string follower(const std::string& fields, const std::string& type = "PathFollower") {
    return R"({"type": ")" + type + R"(", "path": "/Route:RoutePath")" + (fields.empty() ? "" : ", " + fields) + "}";
}

void expectNear(vec3 a, vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class RoutePathTest : public ::testing::Test {
protected:
    PathFollower& bus() { return h.comp<PathFollower>("/Bus"); }
    const SplinePath& spline() { return h.comp<RoutePath>("/Route").spline(); }
    // The object sits on the path at its distance, its nose along the path's direction.
    void expectOnPath(float d) {
        SCOPED_TRACE(testing::Message() << "at distance " << d);
        EXPECT_NEAR(bus().distance, d, 0.01f);
        expectNear(h.obj("/Bus").position(), spline().pointAt(d), 0.01f);
        expectNear(h.obj("/Bus").forward(), spline().tangentAt(d), 0.01f);
    }
    Harness h{registerPathTestTypes};
};

}  // namespace

TEST_F(RoutePathTest, SignedSpeedCoversThatDistanceAlongTheCurvePerSecond) {
    struct Case {
        float speed, start, expected;
    };
    // MaxSpeed stays at its default of 30 and caps either direction.
    const Case cases[] = {{15, 20, 35}, {-9, 50, 41}, {0, 30, 30}, {45, 10, 40}, {-45, 70, 40}, {30, 25, 55}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " from " << c.start);
        Harness local;
        ASSERT_TRUE(local.load(scene(follower("\"distance\": " + std::to_string(c.start)))));
        auto& f = local.comp<PathFollower>("/Bus");
        f.speed = c.speed;
        local.seconds(1);
        EXPECT_NEAR(f.distance, c.expected, 0.01f);
        const SplinePath& s = local.comp<RoutePath>("/Route").spline();
        expectNear(local.obj("/Bus").position(), s.pointAt(c.expected), 0.01f);
        // Reversing keeps the nose pointing forward along the path.
        expectNear(local.obj("/Bus").forward(), s.tangentAt(c.expected), 0.01f);
    }
}

TEST_F(RoutePathTest, PathIsBuiltInWorldSpaceAndMeasuredByArcLength) {
    ASSERT_TRUE(h.load(scene(follower(""))));
    // Two straights of 30 and a bend of about 35 between them.
    EXPECT_GT(spline().length(), 60 + 30.f);
    EXPECT_LT(spline().length(), 60 + 40.f);
    expectNear(spline().pointAt(0), {5, 0, 5}, 1e-4f);
    expectNear(spline().pointAt(20), {5, 0, 25}, 1e-3f);
    expectNear(spline().pointAt(spline().length() - 10), {45, 0, 55}, 1e-3f);
    expectNear(spline().pointAt(spline().length()), {55, 0, 55}, 1e-3f);
    h.frames(1);
    expectOnPath(0);
    // Round the bend the heading turns from north to east.
    bus().placeAt(spline().length() - 5);
    expectNear(h.obj("/Bus").forward(), kRight, 0.01f);
}

TEST_F(RoutePathTest, InitialPositionHoldsWhicheverWayItIsSet) {
    // Authored.
    ASSERT_TRUE(h.load(scene(follower("\"distance\": 42"))));
    h.frames(1);
    expectOnPath(42);

    // Set by another component before the follower's first frame, as a level start does.
    Harness early;
    ASSERT_TRUE(early.load(scene(follower(""))));
    early.comp<PathFollower>("/Bus").placeAt(60);
    early.frames(1);
    EXPECT_NEAR(early.comp<PathFollower>("/Bus").distance, 60, 0.01f);
    expectNear(early.obj("/Bus").position(), early.comp<RoutePath>("/Route").spline().pointAt(60), 0.01f);

    // Later it jumps at once, without waiting for a frame.
    bus().placeAt(10);
    expectOnPath(10);
    bus().placeNear({5 + 3, 7, 5 + 25});  // beside the first straight
    expectOnPath(25);
}

TEST_F(RoutePathTest, ClampedAtTheEndsOfAnOpenPath) {
    ASSERT_TRUE(h.load(scene(follower("\"distance\": 5, \"speed\": -30"))));
    h.seconds(1);
    expectOnPath(0);
    bus().speed = 30;
    h.seconds(5);
    expectOnPath(spline().length());
    // Back from the end at once, with no debt from the time spent pushing past it.
    bus().speed = -10;
    h.seconds(1);
    expectOnPath(spline().length() - 10);

    // Start positions outside the path land on its ends.
    bus().placeAt(-50);
    expectOnPath(0);
    bus().placeAt(1e6f);
    expectOnPath(spline().length());
}

TEST_F(RoutePathTest, ClosedLoopWrapsAround) {
    ASSERT_TRUE(h.load(scene(follower("\"distance\": 1, \"speed\": -3"), true,
                             R"([[0,0,0],[0,0,20],[20,0,20],[20,0,0]], "closed": true)")));
    h.seconds(1);
    const float len = spline().length();
    expectOnPath(len - 2);
    bus().speed = 30;
    const int n = static_cast<int>(len / 30 / Harness::kFrame) + 3;  // a little over one lap
    h.frames(n);
    expectOnPath(len - 2 + 30 * Harness::kFrame * static_cast<float>(n) - len);
}

TEST_F(RoutePathTest, SubclassSpeedSetInItsUpdateMovesItTheSameFrame) {
    ASSERT_TRUE(h.load(scene(follower("\"distance\": 10", "SharedSpeedFollower"))));
    SharedSpeedFollower::shared = 0;
    h.frames(1);
    expectOnPath(10);
    SharedSpeedFollower::shared = -12;
    h.frames(1);
    expectOnPath(10 - 12 * Harness::kFrame);
    SharedSpeedFollower::shared = 0;
}

TEST_F(RoutePathTest, RemovingTheFollowerDetachesTheObjectForGood) {
    ASSERT_TRUE(h.load(scene(follower("\"distance\": 20, \"speed\": 15"))));
    h.seconds(1);
    expectOnPath(35);
    GameObject& busObj = h.obj("/Bus");
    Ref<PathFollower> f = bus();
    const vec3 where = busObj.position();
    const quat facing = busObj.rotation();

    h.scene().destroy(*f);
    // Gone for lookups at once, so code that asks in the same frame already sees no follower.
    EXPECT_EQ(busObj.getComponent<PathFollower>(), nullptr);
    h.frames(1);
    EXPECT_FALSE(f);
    expectNear(busObj.position(), where, 1e-5f);

    // Driving straight on from code is not pulled back onto the path.
    for (int i = 0; i < 60; ++i) {
        busObj.translateSelf({0, 0, 30 * Harness::kFrame});
        h.frames(1);
    }
    expectNear(busObj.position(), where + facing * vec3(0, 0, 30), 0.01f);
}

TEST_F(RoutePathTest, FollowerServesARouteWhoseObjectIsStillHidden) {
    // Layout routes other than the one played stay inactive; a follower may still be put on one.
    ASSERT_TRUE(h.load(scene(follower("\"distance\": 12, \"speed\": 6"), false)));
    h.seconds(1);
    EXPECT_NEAR(bus().distance, 18, 0.01f);
    expectNear(h.obj("/Bus").position(), {5, 0, 5 + 18}, 0.01f);
}

TEST_F(RoutePathTest, BrokenPathIsReportedAndLeavesTheObjectAlone) {
    struct Case {
        const char* points;
        const char* error;
    };
    const Case cases[] = {{"[[1,2,3]]", "at least 2 distinct points"},
                          {"[[1,2,3],[1,2,3]]", "at least 2 distinct points"},
                          {"[[0,0,0],[0,0,5]], \"closed\": true", "at least 3 distinct points"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        Harness local;
        ASSERT_TRUE(local.load(scene(follower("\"distance\": 3, \"speed\": 10"), true, c.points)));
        local.obj("/Bus").setPosition({7, 8, 9});
        local.seconds(0.5);
        EXPECT_TRUE(local.comp<RoutePath>("/Route").spline().empty());
        expectNear(local.obj("/Bus").position(), {7, 8, 9}, 0);
        ASSERT_FALSE(local.errorLines().empty());
        EXPECT_NE(local.errorLines().back().find("/Route: RoutePath: path needs " + std::string(c.error)),
                  std::string::npos)
            << local.errorLines().back();
    }

    // No path at all: nothing moves either.
    Harness none;
    ASSERT_TRUE(none.load(R"({"objects": [{"name": "Bus", "components": [{"type": "PathFollower", "speed": 10}]}]})"));
    none.seconds(0.5);
    expectNear(none.obj("/Bus").position(), {0, 0, 0}, 0);
}

TEST_F(RoutePathTest, AuthoredFieldsLoadAndWrongOnesAreRefused) {
    ASSERT_TRUE(
        h.load(scene(follower("\"speed\": -7.5, \"MaxSpeed\": 12, \"distance\": 3, \"alignRotation\": false"))));
    EXPECT_EQ(bus().speed, -7.5f);
    EXPECT_EQ(bus().MaxSpeed, 12);
    EXPECT_FALSE(bus().alignRotation);
    EXPECT_EQ(h.comp<RoutePath>("/Route").points.size(), 6u);
    EXPECT_FALSE(h.comp<RoutePath>("/Route").closed);
    // Without alignment the heading is left as it was.
    h.obj("/Bus").setRotation(eulerDegrees({0, 180, 0}));
    h.seconds(1);
    EXPECT_NEAR(bus().distance, 0, 0.01f);  // -7.5 from 3, held at the start
    expectNear(h.obj("/Bus").forward(), -kForward, 1e-4f);

    Harness bad;
    EXPECT_FALSE(bad.engine().scenes().loadFromText(scene(follower("\"speed\": \"fast\"")), "fixture.json", 5));
    ASSERT_FALSE(bad.errorLines().empty());
    EXPECT_NE(bad.errorLines().back().find("/Bus: PathFollower.speed: expected a number"), std::string::npos)
        << bad.errorLines().back();
}
