#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/media/Camera.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/PhysicsWorld.h"
#include "platform/scene/SphereCollider.h"
#include "support/Harness.h"

namespace {

// Records every trigger call it gets, as "enter:<other name>" and so on.
struct Probe : Component {
    std::vector<std::string> calls;
    std::function<void(Collider&)> onEnter;
    void onTriggerEnter(Collider& o) override {
        // The name is stored before the hook runs, because a hook may destroy or deactivate the
        // other object.
        calls.push_back("enter:" + o.gameObject().name());
        if (onEnter) onEnter(o);
    }
    void onTriggerStay(Collider& o) override { calls.push_back("stay:" + o.gameObject().name()); }
    void onTriggerExit(Collider& o) override { calls.push_back("exit:" + o.gameObject().name()); }
    // Matches whole strings, so the other object's name is part of what is counted: "enter:b" does
    // not count "enter:b2".
    int count(const std::string& what) const { return static_cast<int>(std::count(calls.begin(), calls.end(), what)); }
};

const char* kEmpty = R"({"scene": "physics", "objects": []})";

class PhysicsTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so tests may use the scene without
    // checking that it loaded.
    void SetUp() override { ASSERT_TRUE(h.load(kEmpty)); }

    GameObject& box(const std::string& name, vec3 pos, vec3 size = vec3(1), bool trigger = true) {
        GameObject& g = h.scene().createObject(name);
        g.setPosition(pos);
        auto& c = g.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return g;
    }
    GameObject& sphere(const std::string& name, vec3 pos, float radius, bool trigger = true) {
        GameObject& g = h.scene().createObject(name);
        g.setPosition(pos);
        auto& c = g.addComponent<SphereCollider>();
        c.radius = radius;
        c.isTrigger = trigger;
        return g;
    }
    PhysicsWorld& world() { return h.scene().system<PhysicsWorld>(); }
    // Overlapping pairs with at least one trigger, by an all-pairs check.
    static size_t bruteContacts(const std::vector<GameObject*>& objs) {
        size_t n = 0;
        for (size_t i = 0; i < objs.size(); ++i)
            for (size_t j = i + 1; j < objs.size(); ++j) {
                auto* a = objs[i]->getComponent<Collider>();
                auto* b = objs[j]->getComponent<Collider>();
                if ((a->isTrigger || b->isTrigger) && PhysicsWorld::overlap(*a, *b)) ++n;
            }
        return n;
    }
    // One fixed step exactly.
    void step() { h.frames(1, 0.02f); }

    Harness h;
};

TEST_F(PhysicsTest, EnterStayExitReachBothSidesOncePerStep) {
    GameObject& a = box("a", {0, 0, 0});
    GameObject& b = box("b", {5, 0, 0});
    auto& pa = a.addComponent<Probe>();
    auto& pb = b.addComponent<Probe>();
    step();
    EXPECT_TRUE(pa.calls.empty());
    b.setPosition({0.9f, 0, 0});
    step();
    step();
    b.setPosition({3, 0, 0});
    step();
    step();
    std::vector<std::string> wantA = {"enter:b", "stay:b", "exit:b"};
    std::vector<std::string> wantB = {"enter:a", "stay:a", "exit:a"};
    EXPECT_EQ(pa.calls, wantA);
    EXPECT_EQ(pb.calls, wantB);
    EXPECT_EQ(world().contactCount(), 0u);
}

// The boxes overlap by half their width, so it is the missing trigger flag, not the distance, that
// keeps the probe silent.
TEST_F(PhysicsTest, TwoSolidCollidersMakeNoContact) {
    GameObject& a = box("a", {0, 0, 0}, vec3(1), false);
    box("b", {0.5f, 0, 0}, vec3(1), false);
    auto& pa = a.addComponent<Probe>();
    step();
    EXPECT_TRUE(pa.calls.empty());
}

TEST_F(PhysicsTest, FixedStepsFollowScaledTime) {
    GameObject& a = box("a", {0, 0, 0});
    box("b", {0.5f, 0, 0});
    auto& pa = a.addComponent<Probe>();
    h.engine().setTimeScale(0);
    // Ten frames of a full step's length each would run ten steps at scale 1; at scale 0 they add
    // no time. The boxes already overlap, so a single step would show up as an enter.
    h.frames(10, 0.02f);
    EXPECT_TRUE(pa.calls.empty()) << "no fixed step while time stands still";
    h.engine().setTimeScale(1);
    h.frames(1, 0.02f);
    EXPECT_EQ(pa.count("enter:b"), 1);
}

TEST_F(PhysicsTest, LeavingEndsContactsWithAnExitToTheOtherSide) {
    // Each way of leaving: deactivating the object, disabling the collider, destroying either.
    enum How { Deactivate, DisableCollider, DestroyObject, DestroyCollider };
    for (How how : {Deactivate, DisableCollider, DestroyObject, DestroyCollider}) {
        // Every way starts from a fresh scene, so the names, the contacts and the recorded calls
        // of the way before cannot leak into this one.
        ASSERT_TRUE(h.load(kEmpty));
        GameObject& a = box("a", {0, 0, 0});
        GameObject& b = box("b", {0.5f, 0, 0});
        auto& pa = a.addComponent<Probe>();
        step();
        // Without a first enter there would be no contact to end, and the checks below would prove
        // nothing.
        ASSERT_EQ(pa.count("enter:b"), 1);
        switch (how) {
            case Deactivate: b.setActive(false); break;
            case DisableCollider: b.getComponent<BoxCollider>()->setEnabled(false); break;
            case DestroyObject: h.scene().destroy(b); break;
            case DestroyCollider: h.scene().destroy(*b.getComponent<BoxCollider>()); break;
        }
        // Two steps, so that an exit sent twice, or a contact that comes back, would be counted.
        // The probe reads the other object's name when the exit arrives, so that object must still
        // be readable then, even in the destroying ways.
        step();
        step();
        EXPECT_EQ(pa.count("exit:b"), 1) << "way " << how;
        EXPECT_EQ(pa.count("enter:b"), 1) << "way " << how;
        EXPECT_EQ(world().contactCount(), 0u) << "way " << how;
        // Of the four ways, deactivation is the one undone here. The pair has ended, so b's return
        // must count as a new enter and not as a stay.
        if (how == Deactivate) {
            b.setActive(true);
            step();
            EXPECT_EQ(pa.count("enter:b"), 2) << "back again: a fresh enter";
        }
    }
}

TEST_F(PhysicsTest, HandlerThatDestroysOrDeactivatesIsSafe) {
    // Both passengers reach into the bus, which ends at 0.5 on either side, since each sphere
    // starts 0.1 from the centre. They lie 0.8 apart with radii adding to 0.6, so they do not
    // touch each other and the bus gets exactly two enters.
    GameObject& bus = box("bus", {0, 0, 0});
    GameObject& p1 = sphere("p1", {0.4f, 0, 0}, 0.3f);
    GameObject& p2 = sphere("p2", {-0.4f, 0, 0}, 0.3f);
    auto& probe = bus.addComponent<Probe>();
    // The first passenger touched is destroyed; the second is deactivated from its own enter.
    probe.onEnter = [&](Collider& o) {
        if (o.gameObject().name() == "p1")
            h.scene().destroy(o.gameObject());
        else
            o.gameObject().setActive(false);
    };
    // The Ref turns false once its object is destroyed. After the step p1 dangles and must not be
    // used, whereas p2 is just inactive and can still be asked.
    Ref<GameObject> r1(p1);
    step();
    step();
    EXPECT_FALSE(r1);
    EXPECT_FALSE(p2.activeSelf());
    EXPECT_EQ(probe.count("enter:p1"), 1);
    EXPECT_EQ(probe.count("enter:p2"), 1);
    // The second step would send a stay for any pair that outlived its handler, so zero stays
    // means both pairs were dropped during or right after the first.
    EXPECT_EQ(probe.count("stay:p1") + probe.count("stay:p2"), 0);
    EXPECT_EQ(world().contactCount(), 0u);
}

TEST_F(PhysicsTest, ShapeOverlapTable) {
    struct Case {
        const char* what;
        bool sphereA, sphereB;
        vec3 posB;
        float angleB;  // degrees about Y
        bool overlap;
    };
    // A unit box turned by 45 degrees reaches sqrt(0.5), about 0.707, along x, so with the other's
    // 0.5 the limit is 1.207: 1.15 overlaps and 1.25 does not. The box at (0.9, 0.9) has its
    // nearest corner at (0.4, 0.4), 0.566 from the centre of a sphere of radius 0.5; their bounds
    // overlap but the shapes do not. Faces that exactly meet count as overlapping.
    const Case cases[] = {
        {"boxes apart", false, false, {1.01f, 0, 0}, 0, false},
        {"boxes touching", false, false, {1.0f, 0, 0}, 0, true},
        {"turned box reaches with its corner", false, false, {1.15f, 0, 0}, 45, true},
        {"turned box just short", false, false, {1.25f, 0, 0}, 45, false},
        {"spheres apart", true, true, {1.01f, 0, 0}, 0, false},
        {"spheres overlapping", true, true, {0.9f, 0, 0}, 0, true},
        {"sphere near box corner, outside", true, false, {0.9f, 0.9f, 0}, 0, false},
        {"sphere on box face", true, false, {0.95f, 0, 0}, 0, true},
    };
    for (const Case& c : cases) {
        GameObject& a = c.sphereA ? sphere("A", {0, 0, 0}, 0.5f) : box("A", {0, 0, 0});
        GameObject& b = c.sphereB ? sphere("B", c.posB, 0.5f) : box("B", c.posB);
        b.setRotation(eulerDegrees({0, c.angleB, 0}));
        // No step runs between placing the objects and this call, so overlap has to work from the
        // current transforms.
        EXPECT_EQ(PhysicsWorld::overlap(*a.getComponent<Collider>(), *b.getComponent<Collider>()), c.overlap) << c.what;
        // Both objects go before the next case, which creates another pair under the same names.
        h.scene().destroy(a);
        h.scene().destroy(b);
        step();
    }
}

TEST_F(PhysicsTest, ChildColliderFollowsParentAndScale) {
    GameObject& parent = h.scene().createObject("parent");
    GameObject& child = h.scene().createObject("child", &parent);
    child.setLocalPosition({0, 0, 2});
    auto& c = child.addComponent<SphereCollider>();
    c.isTrigger = true;
    c.radius = 0.5f;
    GameObject& probeObj = sphere("probe", {0, 0, 4}, 0.5f);
    auto& probe = probeObj.addComponent<Probe>();
    // The child reaches z = 2.5 and the probe starts at z = 3.5, so nothing touches yet.
    step();
    EXPECT_TRUE(probe.calls.empty());
    parent.setPosition({0, 0, 1.5f});  // child now at z = 3.5
    step();
    EXPECT_EQ(probe.count("enter:child"), 1);
    // Both writes come before the step. After the first alone the child would sit at z = 0, away
    // from the probe, but the world is judged by the final pose, so the contact goes on as a stay.
    parent.setPosition({0, 0, -2});
    parent.setLocalScale(vec3(4));  // child at z = 6, radius 2: reaches z = 4
    step();
    EXPECT_EQ(probe.count("stay:child"), 1);
}

TEST_F(PhysicsTest, NonFiniteTransformTouchesNothing) {
    GameObject& a = box("a", {0, 0, 0});
    GameObject& bad = box("bad", {std::numeric_limits<float>::quiet_NaN(), 0, 0});
    auto& probe = a.addComponent<Probe>();
    // With a finite position a box this large would swallow everything, including the start of the
    // ray. Comparisons with NaN are false, so a test asking whether shapes are apart could easily
    // take this one for an overlap.
    bad.setLocalScale(vec3(1e30f));
    step();
    EXPECT_TRUE(probe.calls.empty());
    // The ray runs along x from -5 and must still find a, whatever the broken box does to the
    // search.
    auto hit = world().raycast({{-5, 0, 0}, {1, 0, 0}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->gameObject(), &a);
}

TEST_F(PhysicsTest, RaycastTable) {
    box("near", {0, 0, 5});
    box("far", {0, 0, 10}, vec3(4));
    GameObject& turned = box("turned", {10, 0, 0});
    turned.setRotation(eulerDegrees({0, 45, 0}));
    sphere("ball", {-10, 0, 0}, 1);
    struct Case {
        const char* what;
        vec3 origin, dir;
        float maxDistance;
        const char* hitName;  // null: no hit
        float distance;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Distances run to the near face: 5 - 0.5 = 4.5 for "near", and 10 - 2 - 5 = 3 for "far" when
    // starting at z = 5. The turned box meets the ray with its edge, 0.707 before its centre.
    // Distance is in world units, so a direction of length 7 still gives 4.5, and a zero direction
    // gives no hit.
    const Case cases[] = {
        {"first of two along the ray", {0, 0, 0}, {0, 0, 1}, inf, "near", 4.5f},
        {"limit short of the box", {0, 0, 0}, {0, 0, 1}, 4.4f, nullptr, 0},
        {"starting inside skips that box", {0, 0, 5}, {0, 0, 1}, inf, "far", 3.0f},
        {"turned box, hit on its edge", {0, 0, 0}, {1, 0, 0}, inf, "turned", 10 - std::sqrt(0.5f)},
        {"sphere", {0, 0, 0}, {-1, 0, 0}, inf, "ball", 9},
        {"missing everything", {0, 5, 0}, {0, 1, 0}, inf, nullptr, 0},
        {"unnormalised direction", {0, 0, 0}, {0, 0, 7}, inf, "near", 4.5f},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, inf, nullptr, 0},
    };
    for (const Case& c : cases) {
        auto hit = world().raycast({c.origin, c.dir}, c.maxDistance);
        if (!c.hitName) {
            EXPECT_FALSE(hit) << c.what;
            // A case without a hit has to end here, since the lines below read through hit.
            continue;
        }
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit->collider->gameObject().name(), c.hitName) << c.what;
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.what;
    }
}

TEST_F(PhysicsTest, SphereCastTable) {
    box("wall", {0, 0, 10}, {2, 2, 2});
    sphere("ball", {10, 0, 0}, 1);
    struct Case {
        const char* what;
        vec3 origin, dir;
        float radius;
        const char* hitName;
        float distance;
    };
    // The distance is how far the sphere's centre travels. The wall's face is at z = 9, so radius
    // 0.5 stops at 8.5. In the grazing case the centre passes 0.3 beside the edge at x = 1, which
    // leaves sqrt(0.25 - 0.09) = 0.4 of reach forward and gives 8.6. Two spheres of radius 1 meet
    // at 10 - 1 - 1 = 8.
    const Case cases[] = {
        {"face of the box", {0, 0, 0}, {0, 0, 1}, 0.5f, "wall", 8.5f},
        {"grazes the edge a thin ray would miss",
         {1.3f, 0, 0},
         {0, 0, 1},
         0.5f,
         "wall",
         9.0f - std::sqrt(0.25f - 0.09f)},
        {"wide miss", {3, 0, 0}, {0, 0, 1}, 0.5f, nullptr, 0},
        {"sphere against sphere", {0, 0, 0}, {1, 0, 0}, 1, "ball", 8},
        {"overlapping at the start is no hit", {0, 0, 9.5f}, {0, 0, 1}, 1, nullptr, 0},
    };
    for (const Case& c : cases) {
        auto hit = world().sphereCast({c.origin, c.dir}, c.radius);
        if (!c.hitName) {
            EXPECT_FALSE(hit) << c.what;
            continue;
        }
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit->collider->gameObject().name(), c.hitName) << c.what;
        EXPECT_NEAR(hit->distance, c.distance, 2e-3f) << c.what;
    }
}

TEST_F(PhysicsTest, CameraRayThroughScreenPointHitsWhatIsDrawnThere) {
    GameObject& cam = h.scene().createObject("cam");
    cam.setTag("MainCamera");
    auto& camera = cam.addComponent<Camera>();
    // At 90 degrees the view reaches as far up as it is deep, so at depth 10 its top edge is at y
    // = 10.
    camera.fieldOfView = 90;
    box("centre", {0, 0, 10});
    box("upperRight", {10, 10, 10});  // 45 degrees up and right: the top-right corner at 90 fov, square screen
    ASSERT_EQ(Camera::main(h.scene()), &camera);
    vec2 screen{800, 800};
    auto hit = world().raycast(camera.screenPointToRay({400, 400}, screen));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "centre");
    // Screen y counts down from the top: y = 0 finds the box that stands high in the world.
    hit = world().raycast(camera.screenPointToRay({800, 0}, screen));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "upperRight");
    // Turning the camera turns its rays.
    cam.setRotation(eulerDegrees({0, 90, 0}));
    Ray r = camera.screenPointToRay({400, 400}, screen);
    // A quarter turn about Y takes the forward axis from +z to +x, and the ray through the middle
    // of the screen must follow it.
    EXPECT_NEAR(r.direction.x, 1, 1e-4f);
    cam.setActive(false);
    EXPECT_EQ(Camera::main(h.scene()), nullptr);
}

TEST_F(PhysicsTest, KeptColliderJoinsTheNextScenesWorld) {
    GameObject& kept = box("kept", {0, 0, 0});
    kept.setPersistent(true);
    auto& probe = kept.addComponent<Probe>();
    box("old", {0.5f, 0, 0});
    step();
    ASSERT_EQ(probe.count("enter:old"), 1);
    ASSERT_TRUE(h.load(R"({"scene": "next", "objects": [
        {"name": "new", "position": [0.5, 0, 0], "components": [{"type": "BoxCollider", "isTrigger": true}]}]})"));
    EXPECT_EQ(probe.count("exit:old"), 0) << "an unloading scene sends no exits";
    EXPECT_EQ(h.scene().system<PhysicsWorld>().colliderCount(), 2u);
    step();
    EXPECT_EQ(probe.count("enter:new"), 1);
    // It follows its object in the new world only: the old one has let go of it.
    kept.setPosition({5, 0, 0});
    step();
    EXPECT_EQ(probe.count("exit:new"), 1);
}

// An object tells the world of its moves for each collider it holds, whichever of them leave.
TEST_F(PhysicsTest, EveryColliderOfAnObjectFollowsItUntilItLeaves) {
    // The target spans x 9 to 11 and z -1 to 1. The parts of "two" sit at z offsets 0, 3 and -3,
    // so each position below puts just one of them over the target while the others stay clear.
    GameObject& target = box("target", {10, 0, 0}, vec3(2));
    auto& seen = target.addComponent<Probe>();
    GameObject& two = box("two", {0, 0, 0});
    auto& ball = two.addComponent<SphereCollider>();
    ball.isTrigger = true;
    ball.radius = 0.5f;
    ball.center = {0, 0, 3};  // apart from the box, so each pair is told by its own collider
    auto& third = two.addComponent<SphereCollider>();
    third.isTrigger = true;
    third.center = {0, 0, -3};
    step();
    auto at = [&](vec3 p) {
        two.setPosition(p);
        step();
    };
    at({10, 0, 0});
    EXPECT_EQ(seen.count("enter:two"), 1);
    at({10, 0, -3});  // the ball over the target
    at({10, 0, 3});   // the third one
    EXPECT_EQ(seen.count("enter:two"), 3);
    // The box and the ball have each left once; the third collider is still inside, so its exit is
    // not due.
    EXPECT_EQ(seen.count("exit:two"), 2);
    // The box leaves: the others still follow.
    two.getComponent<BoxCollider>()->setEnabled(false);
    // This spot puts the disabled box over the target, so no enter may come from it; the one that
    // brings the count to 4 is the ball's, in the next move.
    at({10, 0, 0});
    at({10, 0, -3});
    EXPECT_EQ(seen.count("enter:two"), 4);
    h.scene().destroy(ball);
    at({10, 0, 3});
    EXPECT_EQ(seen.count("enter:two"), 5);
    // The target's box and the third collider are left: a disabled collider is not counted, nor is
    // the destroyed one.
    EXPECT_EQ(world().colliderCount(), 2u);
}

// Events go out in the order of the colliders' joining, the earlier of a pair first, however
// many there are in a step (a crowd piled on one spot: every pair at once).
TEST_F(PhysicsTest, ACrowdsEventsGoOutInJoiningOrder) {
    struct Log : Component {
        // All listeners write to one shared list, because separate lists could not show the order
        // across objects. The pointer must be set before the first contact, and both sides need a
        // Log, as the handler reads the other's index unchecked.
        std::vector<std::pair<int, int>>* log = nullptr;
        int index = 0;
        void onTriggerEnter(Collider& o) override { log->push_back({index, o.gameObject().getComponent<Log>()->index}); }
    };
    std::vector<std::pair<int, int>> log;
    const int n = 60;
    for (int i = 0; i < n; ++i) {
        // Far apart at first, so they all meet in the same step.
        GameObject& g = sphere("s" + std::to_string(i), {static_cast<float>(i) * 10, 0, 0}, 0.5f);
        auto& l = g.addComponent<Log>();
        l.log = &log;
        l.index = i;
    }
    // The first step lets all spheres join while they are 10 apart, so the next one meets every
    // pair for the first time.
    step();
    for (auto& root : h.scene().roots()) root->setPosition({0, 0, 0});
    step();
    // For each pair the earlier collider hears first, so the list begins (0,1), (1,0), (0,2),
    // (2,0). Sixty spheres make 1770 pairs and 3540 events.
    std::vector<std::pair<int, int>> want;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            want.push_back({i, j});
            want.push_back({j, i});
        }
    EXPECT_EQ(log, want);
}

TEST_F(PhysicsTest, ManyMovingCollidersMatchBruteForce) {
    // The broad phase must find exactly the pairs a plain all-pairs check finds.
    Random& rnd = h.engine().random();
    std::vector<GameObject*> objs;
    for (int i = 0; i < 300; ++i) {
        vec3 p{rnd.range(0, 40) * 0.5f, 0, rnd.range(0, 40) * 0.5f};
        // Every third object is a trigger sphere with radius 0.3 to 0.7. The rest are boxes with
        // edges of 0.5 to 1.1, solid at odd indices, so the crowd also holds overlapping solid
        // pairs that must not be counted.
        GameObject& g = (i % 3 == 0) ? sphere("s" + std::to_string(i), p, 0.3f + 0.1f * (i % 5))
                                     : box("b" + std::to_string(i), p, vec3(0.5f + 0.2f * (i % 4)), i % 2 == 0);
        objs.push_back(&g);
    }
    box("huge", {10, 0, 10}, {30, 1, 2});  // spans many cells
    objs.push_back(h.scene().find("huge"));
    for (int round = 0; round < 3; ++round) {
        for (GameObject* g : objs) g->translateWorld({rnd.range(-2, 3) * 0.25f, 0, rnd.range(-2, 3) * 0.25f});
        step();
        // Counted after the step with no move in between, so both numbers describe the same poses.
        const size_t brute = bruteContacts(objs);
        EXPECT_EQ(world().contactCount(), brute) << "round " << round;
        // Guards against an empty agreement, where both sides find nothing.
        EXPECT_GT(brute, 0u);
    }
}

TEST_F(PhysicsTest, ColliderMovedThroughItsAncestorsLeavesOldCellsAndReachesNewOnes) {
    // Far moves cross many cells; the collider's own object is never touched.
    GameObject& root = h.scene().createObject("root");
    GameObject& mid = h.scene().createObject("mid", &root);
    GameObject& leaf = h.scene().createObject("leaf", &mid);
    leaf.setLocalPosition({0, 0, 1});
    auto& c = leaf.addComponent<BoxCollider>();
    c.isTrigger = true;
    GameObject& near = box("near", {0, 0, 1});
    GameObject& far = box("far", {100, 0, 51});
    auto& pNear = near.addComponent<Probe>();
    auto& pFar = far.addComponent<Probe>();
    // The row stands at z = -20, 3 apart, so it touches neither itself nor the objects under test.
    for (int i = 0; i < 30; ++i) box("crowd" + std::to_string(i), {3.0f * i, 0, -20});  // cells sized by a crowd
    step();
    EXPECT_EQ(pNear.count("enter:leaf"), 1);
    root.setPosition({100, 0, 0});
    mid.setLocalPosition({0, 0, 50});  // leaf now at (100, 0, 51)
    step();
    EXPECT_EQ(pNear.count("exit:leaf"), 1);
    EXPECT_EQ(pFar.count("enter:leaf"), 1);
    // Turning the root about its origin swings the leaf away again.
    root.setRotation(eulerDegrees({0, 90, 0}));
    // The leaf was 51 along z from the root, so the quarter turn takes it to (151, 0, 0), far from
    // the box at (100, 0, 51).
    step();
    EXPECT_EQ(pFar.count("exit:leaf"), 1);
    // Reparenting under a still object keeps the world place: nothing changes.
    leaf.setParent(&near);
    step();
    // The two calls are the enter and the exit from before; a leaf that jumped back by being
    // reparented would have added a third.
    EXPECT_EQ(pFar.calls.size(), 2u);
}

TEST_F(PhysicsTest, AWatchedColliderThatGainsChildrenCarriesThemAfterItLosesOne) {
    // The carrier's collider is watched (a step has passed) before it has any child; one is made
    // under it and one moved under it, and moving the carrier must move both.
    GameObject& carrier = box("carrier", {0, 0, 0});
    GameObject& target = box("target", {10, 0, 0});
    auto& probe = target.addComponent<Probe>();
    GameObject& loose = sphere("loose", {0, 0, -5}, 0.3f);
    step();
    GameObject& made = h.scene().createObject("made", &carrier);
    made.setLocalPosition({0, 0, 0.5f});
    auto& c = made.addComponent<SphereCollider>();
    c.isTrigger = true;
    c.radius = 0.3f;
    loose.setParent(&carrier);
    loose.setLocalPosition({0, 0, -0.5f});
    step();
    carrier.setPosition({10, 0, 0});
    step();
    EXPECT_EQ(probe.count("enter:carrier"), 1);
    EXPECT_EQ(probe.count("enter:made"), 1);
    EXPECT_EQ(probe.count("enter:loose"), 1);
    // With one child gone the other still follows.
    loose.setParent(nullptr);
    carrier.setPosition({20, 0, 0});
    step();
    EXPECT_EQ(probe.count("exit:made"), 1);
    EXPECT_EQ(probe.count("exit:loose"), 0) << "left behind where it was";
}

TEST_F(PhysicsTest, StillOverlappingPairsStayEveryStepAndLeaveWhenOneMoves) {
    GameObject& a = box("a", {0, 0, 0});
    box("b", {0.5f, 0, 0});
    sphere("c", {0, 0, 0.6f}, 0.5f);
    auto& pa = a.addComponent<Probe>();
    // Five steps give one enter and four stays. The sphere's near side is at z = 0.1, inside a, so
    // c is a contact from the first step too.
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(pa.count("enter:b"), 1);
    EXPECT_EQ(pa.count("stay:b"), 4);
    EXPECT_EQ(pa.count("stay:c"), 4);
    EXPECT_EQ(world().movedLastStep(), 0u) << "nothing moved: no shape worked out again";
    h.scene().find("c")->setPosition({0, 0, 5});
    step();
    EXPECT_EQ(world().movedLastStep(), 1u);
    EXPECT_EQ(pa.count("exit:c"), 1);
    EXPECT_EQ(pa.count("stay:b"), 5);
    // A listener added to an object already in a contact hears it from the next step.
    auto& pb = h.scene().find("b")->addComponent<Probe>();
    step();
    // A stay and not an enter, because the contact is older than the listener. b had touched c as
    // well, but c left a step earlier, so a is all that is heard.
    EXPECT_EQ(pb.calls, (std::vector<std::string>{"stay:a"}));
}

TEST_F(PhysicsTest, ShapeChangesCountOnceTheWorldIsTold) {
    GameObject& a = box("a", {0, 0, 0});
    GameObject& b = box("b", {3, 0, 0});
    auto& pa = a.addComponent<Probe>();
    step();
    auto& bc = *b.getComponent<BoxCollider>();
    bc.size = vec3(5);
    // size and isTrigger are plain fields, so writing them tells nobody; this call has to follow
    // once the world has stepped with the collider. The grown box spans x 0.5 to 5.5 and just
    // meets a's face.
    bc.shapeChanged();
    step();
    EXPECT_EQ(pa.count("enter:b"), 1);
    bc.isTrigger = false;  // a is still a trigger: the pair holds
    bc.shapeChanged();
    step();
    EXPECT_EQ(pa.count("stay:b"), 1);
}

TEST_F(PhysicsTest, CastsSeeCollidersMovedSinceTheLastStep) {
    GameObject& a = box("a", {0, 0, 5});
    step();
    a.setPosition({0, 0, 20});
    // No step has run since the move. A shape left over from the last step would give 4.5 here.
    auto hit = world().raycast({{0, 0, 0}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 19.5f, 1e-4f);
    // The cast refreshed the shape, but the step still treats the collider as moved.
    GameObject& probeObj = box("probe", {0, 0, 20});
    auto& probe = probeObj.addComponent<Probe>();
    step();
    EXPECT_EQ(probe.count("enter:a"), 1);
}

// Colliders square to the world keep only what the pair tests read as they move; casts and
// pairs with a turned box must still see where they are now, and a turn and back must hold.
TEST_F(PhysicsTest, CastsAndTurnedPairsSeeWhereMovedSquareCollidersAreNow) {
    GameObject& a = box("a", {0, 0, 5});
    GameObject& turned = box("turned", {10, 0, 0}, vec3(1, 1, 4));
    turned.setRotation(glm::angleAxis(glm::radians(45.f), vec3(0, 1, 0)));
    auto& seen = turned.addComponent<Probe>();
    step();
    for (float z : {6.f, 8.f, 12.f}) {
        a.setPosition({0, 0, z});
        step();
        auto hit = world().raycast({{0, 0, 0}, {0, 0, 1}});
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, z - 0.5f, 1e-4f);
        // The limit ends 0.1 before the box, so a hit could only come from an outdated place, such
        // as the face at 5.5 once the box has moved on to 8.
        EXPECT_FALSE(world().raycast({{0, 0, 0}, {0, 0, 1}}, z - 0.6f));
    }
    // Inside the turned box's bounds but off its diagonal: only the oriented test tells.
    a.setPosition({11.2f, 0, -1.2f});
    // Across the turned box the centres are 1.2 * sqrt(2), about 1.70, apart. The half widths on
    // that axis add up to 0.5 + 0.707 = 1.207, so there is a gap, although the bounds reach 1.77
    // and overlap.
    step();
    EXPECT_EQ(seen.count("enter:a"), 0);
    // Now a lies on the long diagonal, 1.41 from the middle of a box that reaches 2 that way. Its
    // lift of 0.3 puts its top at 0.8, which the cast from above relies on.
    a.setPosition({11.f, 0.3f, 1.f});
    step();
    EXPECT_EQ(seen.count("enter:a"), 1);
    // Turned, then square again, at the same place: the pair holds throughout.
    a.setRotation(glm::angleAxis(glm::radians(30.f), vec3(0, 1, 0)));
    step();
    a.setRotation(quat(1, 0, 0, 0));
    step();
    EXPECT_EQ(seen.count("exit:a"), 0);
    // Both boxes lie on this ray: the turned one begins at z = 0.29 and a at z = 0.5, so the
    // turned one has to win.
    auto hit = world().raycast({{11, 0, -5}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "turned");
    // From above, a stands higher than the turned box.
    auto down = world().sphereCast({{11, 10, 1}, {0, -1, 0}}, 0.1f);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->collider->gameObject().name(), "a");
    EXPECT_NEAR(down->distance, 10 - 0.8f - 0.1f, 1e-3f);
}

TEST_F(PhysicsTest, CrowdsWithFewOrManyMovingMatchBruteForceStepByStep) {
    // Few movers are looked up one by one, many go through the cell neighbours; wide colliders,
    // solid ones, ones that grow wide and shrink back, and a crowd that doubles (the grid is
    // laid out again) are mixed in. Every step the contacts equal an all-pairs check.
    struct Case {
        const char* what;
        int percentMoving;
    };
    for (Case c : {Case{"still", 0}, Case{"few", 2}, Case{"half", 50}, Case{"all", 100}}) {
        ASSERT_TRUE(h.load(kEmpty));
        Random& rnd = h.engine().random();
        std::vector<GameObject*> objs;
        auto addSome = [&](int n) {
            for (int i = 0; i < n; ++i) {
                vec3 p{rnd.range(0, 60) * 0.5f, 0, rnd.range(0, 60) * 0.5f};
                // Numbering goes on from the list's size, so the objects added in a later round
                // get new names and continue the same mix of shapes.
                int k = static_cast<int>(objs.size());
                GameObject& g = (k % 3 == 0) ? sphere("s" + std::to_string(k), p, 0.3f + 0.1f * (k % 5))
                                             : box("b" + std::to_string(k), p, vec3(0.5f + 0.2f * (k % 4)), k % 2 == 0);
                objs.push_back(&g);
            }
        };
        addSome(300);
        objs.push_back(&box("wide", {15, 0, 15}, {40, 1, 2}));
        GameObject& grower = box("grower", {5, 0, 5});
        objs.push_back(&grower);
        size_t enters = 0, exits = 0;
        auto& counter = grower.addComponent<Probe>();
        for (int round = 0; round < 12; ++round) {
            // This brings the count from 302 to 702 in the middle of the run, with contacts
            // already open.
            if (round == 6) addSome(400);
            for (GameObject* g : objs)
                if (static_cast<int>(rnd.range(0, 100)) < c.percentMoving)
                    g->translateWorld({rnd.range(-2, 3) * 0.4f, 0, rnd.range(-2, 3) * 0.4f});
            // The scale is 30 in rounds 1, 5 and 9 and 1 in the others, so the grower gains many
            // contacts at once and loses them a round later, even when nothing else moves.
            grower.setLocalScale(vec3(round % 4 == 1 ? 30.f : 1.f));
            step();
            // A fatal check, because a contact missed in one step would make the later rounds fail
            // as well and hide where it began.
            ASSERT_EQ(world().contactCount(), bruteContacts(objs)) << c.what << ", round " << round;
        }
        for (auto& s : counter.calls) {
            // rfind from position 0 matches at the start of the string alone, which makes it a
            // prefix test; the resulting bool adds 0 or 1.
            enters += s.rfind("enter:", 0) == 0;
            exits += s.rfind("exit:", 0) == 0;
        }
        EXPECT_GT(enters, 0u) << c.what;
        // An exit needs an enter before it, and contacts may still be open after the last round.
        EXPECT_GE(enters, exits) << c.what;
    }
}

}  // namespace
