/*
 * Plays a drop-off in a small scene built as JSON, from the bus to the goal, and checks the
 * running objects. station() supplies the scene text, SetUp loads it and tells PassengerHandling
 * that two seats are taken, and the first test starts the crowd and watches the count kept by the
 * DropPassenger at the goal. The second test puts a foreign collider on the same goal and expects
 * no count. Static state outlives a scene, so it is reset before each load.
 */
#include <gtest/gtest.h>

#include "level/GameManager.h"
#include "platform/media/Animator.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSurface.h"
#include "platform/scene/Collider.h"
#include "platform/scene/SphereCollider.h"
#include "route/CivilianDropMove.h"
#include "route/DropPassenger.h"
#include "route/PassengerHandling.h"
#include "tests/route/RouteScene.h"

using namespace route_scene;

namespace {

Json leaver(const std::string& name, vec3 at, const std::string& goal) {
    return walker(name, at, {{"type", "CivilianDropMove"}, {"destination", goal}});
}

// A drop-off station: two seated figures in the bus, three leaving passengers at the bus on
// the east side, and their goal 16 m west.
std::string station() {
    Json objects = {
        object("Ground",
               {{"position", {0, -0.1, 0}}, {"components", {{{"type", "NavSurface"}, {"size", {30, 0.2, 20}}}}}}),
        object("EventHandling", {{"components", {{{"type", "GameManager"}}, {{"type", "PassengerHandling"}}}}}),
        controls(),
        dialogues(),
        object("Seats", {{"tag", "BusPassenger"}, {"children", {object("Seat0"), object("Seat1"), hidden("Seat2")}}}),
        object("Waiting", {{"tag", "PickPassenger"}}),
        object("Leaving", {{"tag", "DropPassenger"},
                           {"children",
                            {hidden("Crowd0", {{"children",
                                                {leaver("L0", {8, 0, 0}, "/Goal"), leaver("L1", {8, 0, 1.5}, "/Goal"),
                                                 leaver("L2", {8, 0, -1.5}, "/Goal")}}}),
                             hidden("Crowd1")}}}),
        object("Goal", {{"position", {-8, 0, 0}},
                        {"rotation", {0, 90, 0}},
                        {"components", {trigger({3, 2, 3}), {{"type", "DropPassenger"}}}}}),
    };
    return sceneText(objects);
}

class DropPassengerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetStatics();
        ASSERT_TRUE(h.load(station()));
        h.frames(2);
        // A fatal failure in SetUp also keeps the test body from running. The streamed front() is
        // evaluated only when the list is not empty.
        ASSERT_TRUE(h.errorLines().empty()) << h.errorLines().front();
        // Matches the scene: Seat0 and Seat1 are shown and Seat2 is hidden, so the last seat taken
        // is 2 - 1 = Seat1, the one the first test expects to empty.
        handling().bus_passenger_index = 2;
    }
    PassengerHandling& handling() { return h.comp<PassengerHandling>("/EventHandling"); }
    bool doorCloseShown() { return h.obj("/Controls/Station/DoorClose").activeSelf(); }
    Harness h;
};

TEST_F(DropPassengerTest, LeavingCrowdWalksToItsGoalAndTheFirstArrivalShowsDoorClose) {
    // Set by hand here; in play a stop in a bay tagged "Drop" raises this flag.
    handling().drop = true;
    handling().DropSetting();
    EXPECT_FALSE(h.obj("/Seats/Seat1").activeSelf());
    EXPECT_TRUE(h.obj("/Seats/Seat0").activeSelf());
    ASSERT_TRUE(h.obj("/Leaving/Crowd0").activeSelf());
    h.frames(1);

    GameObject& l0 = h.obj("/Leaving/Crowd0/L0");
    EXPECT_EQ(l0.getComponent<Animator>()->getFloat("speed"), CivilianDropMove::kWalk);
    ASSERT_TRUE(l0.getComponent<NavMeshAgent>()->onNavMesh());
    // About 16 m, as L0 has walked for one frame at most. The lower bound on the walking time
    // below then comes to (16 - 2.5) / 3 - 0.5 = 4 s.
    const float start = glm::distance(l0.position(), h.obj("/Goal").position());

    auto& goal = h.comp<DropPassenger>("/Goal");
    int frames = 0;
    // Gives up after 1200 frames, 20 s at 60 frames a second, so a walker that gets stuck fails
    // the test instead of hanging it.
    while (goal.count == 0 && frames < 60 * 20) {
        h.frames(1);
        ++frames;
    }
    ASSERT_EQ(goal.count, 1) << "nobody reached the goal in 20 s";
    // Walked, not placed: 16 m at 3 m/s less the goal's half width.
    EXPECT_GT(frames / 60.f, (start - 2.5f) / 3.f - 0.5f);
    EXPECT_TRUE(doorCloseShown());
    EXPECT_FALSE(h.obj("/Controls/Driving").activeSelf());

    // L1 and L2 start 1.5 m to either side of L0 and need time to arrive as well.
    h.seconds(10);
    EXPECT_EQ(goal.count, 3);
    // They stand where they reached the goal, facing its direction.
    const quat facing = h.obj("/Goal").localRotation();
    for (auto& p : h.obj("/Leaving/Crowd0").children()) {
        SCOPED_TRACE(p->name());
        EXPECT_EQ(p->getComponent<Animator>()->getFloat("speed"), 0);
        EXPECT_LT(glm::distance(p->position(), h.obj("/Goal").position()), 2.5f);
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
        EXPECT_NEAR(std::abs(glm::dot(p->rotation(), facing)), 1, 1e-4f);
        const vec3 at = p->position();
        h.frames(30);
        EXPECT_LT(glm::distance(p->position(), at), 1e-4f);
    }
}

TEST_F(DropPassengerTest, OtherCollidersAreNotCounted) {
    GameObject& stray = h.scene().createObject("Stray");
    stray.addComponent<SphereCollider>().isTrigger = true;
    // The centre of the goal's trigger box, so the contact is certain and only the kind of
    // collider can keep the count at 0.
    stray.setPosition({-8, 0, 0});
    h.frames(2);
    EXPECT_EQ(h.comp<DropPassenger>("/Goal").count, 0);
    EXPECT_FALSE(doorCloseShown());
}

}  // namespace
