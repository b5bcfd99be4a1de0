/*
 * Builds a small bus stop as JSON, opens the doors by setting the static
 * VehicleControls::civilian_move, and steps frames to see who boards. station() writes the scene,
 * the fixture loads it into its Harness, and the tests read the results back from the scene tree.
 * Boarding shows in three places: a figure leaves its crowd's children, PickPassenger::count
 * moves, and a seat may appear. The flag and the count are static, so SetUp resets them before
 * each test loads its scene.
 */
#include <gtest/gtest.h>

#include "level/GameManager.h"
#include "platform/media/Animator.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSurface.h"
#include "route/CivilianMove.h"
#include "route/PassengerHandling.h"
#include "route/PickPassenger.h"
#include "tests/route/RouteScene.h"

using namespace route_scene;

namespace {

// Two walkable islands joined only by a footbridge at z 5..7: the straight line from the
// waiting crowd (west) to the bus doors (east) crosses the gap, the navmesh path does not.
bool overGround(vec3 p) {
    // The margin accepts a figure standing slightly past an edge. The bounds repeat the surfaces
    // in station(): West is centred at x -9 and 10 wide, giving -14 to -4, and the bridge overlaps
    // each island by half a unit. If a surface changes there, these numbers must follow.
    const float m = 0.3f;
    bool west = p.x >= -14 - m && p.x <= -4 + m && p.z >= -7 - m && p.z <= 7 + m;
    bool east = p.x >= 3 - m && p.x <= 13 + m && p.z >= -7 - m && p.z <= 7 + m;
    bool bridge = p.x >= -4.5f - m && p.x <= 3.5f + m && p.z >= 5 - m && p.z <= 7 + m;
    return west || east || bridge;
}

Json passenger(const std::string& name, vec3 at, bool secondDoor) {
    return walker(name, at, {{"type", "CivilianMove"}, {"is_second_door", secondDoor}});
}

// The tag repeats the name because walkers find their door by tag. `local` is relative to the bus
// at x 8, so x -2 puts a door at world x 6, on the east island.
Json door(const std::string& name, vec3 local) {
    return object(name, {{"tag", name},
                         {"position", {local.x, local.y, local.z}},
                         {"components", {trigger({1.5, 2, 1.5}), {{"type", "PickPassenger"}}}}});
}

// A pick-up station: `waiting` passengers in the first crowd, one more in the hidden second one.
std::string station(int waiting, bool withStray = false) {
    Json crowd = Json::array();
    // Rows of five, with integer division choosing the row: P7 gets column 2 and row 1, so it
    // stands at x -9.6, z -0.5. Odd numbers use the second door, splitting ten passengers evenly.
    for (int i = 0; i < waiting; ++i)
        crowd.push_back(
            passenger("P" + std::to_string(i), {-12.f + 1.2f * (i % 5), 0, -2.f + 1.5f * (i / 5)}, i % 2 == 1));
    Json objects = {
        object("West",
               {{"position", {-9, -0.1, 0}}, {"components", {{{"type", "NavSurface"}, {"size", {10, 0.2, 14}}}}}}),
        object("East",
               {{"position", {8, -0.1, 0}}, {"components", {{{"type", "NavSurface"}, {"size", {10, 0.2, 14}}}}}}),
        object("Bridge",
               {{"position", {-0.5, -0.1, 6}}, {"components", {{{"type", "NavSurface"}, {"size", {8, 0.2, 2}}}}}}),
        object("EventHandling", {{"components", {{{"type", "GameManager"}}, {{"type", "PassengerHandling"}}}}}),
        controls(),
        dialogues(),
        object("Bus", {{"position", {8, 0, 0}},
                       {"children",
                        {object("Seats", {{"tag", "BusPassenger"},
                                          {"children", {hidden("Seat0"), hidden("Seat1"), hidden("Seat2")}}}),
                         door("Door1", {-2, 0, -2}), door("Door2", {-2, 0, 2})}}}),
        object("Waiting", {{"tag", "PickPassenger"},
                           {"children",
                            {object("Crowd0", {{"children", crowd}}),
                             hidden("Crowd1", {{"children", {passenger("Q0", {-12, 0, 4}, false)}}})}}}),
        object("Leaving", {{"tag", "DropPassenger"}}),
    };
    if (withStray)
        objects.push_back(object(
            "Stray", {{"position", {30, 0, 30}}, {"components", {{{"type", "SphereCollider"}, {"isTrigger", true}}}}}));
    return sceneText(objects);
}

class PickPassengerTest : public ::testing::Test {
protected:
    void SetUp() override { resetStatics(); }

    // Returns void because the ASSERT macros leave with a plain return. Two frames let the scripts
    // start before the log is checked, so a test that expects a start error must load by itself.
    void load(int waiting, bool withStray = false) {
        ASSERT_TRUE(h.load(station(waiting, withStray)));
        h.frames(2);
        ASSERT_TRUE(h.errorLines().empty()) << h.errorLines().front();
    }
    GameObject& seats() { return h.obj("/Bus/Seats"); }
    int seatsShown() {
        int n = 0;
        for (auto& c : seats().children()) n += c->activeSelf() ? 1 : 0;
        return n;
    }
    bool doorCloseShown() { return h.obj("/Controls/Station/DoorClose").activeSelf(); }
    size_t waitingLeft() { return h.obj("/Waiting/Crowd0").childCount(); }

    Harness h;
};

TEST_F(PickPassengerTest, TenPassengersWalkTheNavmeshToTheDoorsAndBoard) {
    load(10);
    GameObject& p0 = h.obj("/Waiting/Crowd0/P0");
    const vec3 before = p0.position();
    ASSERT_TRUE(p0.getComponent<NavMeshAgent>()->onNavMesh());

    // Doors still shut: the crowd stands idle.
    h.seconds(2);
    EXPECT_LT(glm::distance(p0.position(), before), 0.05f);
    EXPECT_EQ(p0.getComponent<Animator>()->getFloat("speed"), 0);
    EXPECT_FALSE(p0.getComponent<CivilianMove>()->check);

    VehicleControls::civilian_move = true;
    h.frames(1);
    EXPECT_EQ(p0.getComponent<Animator>()->getFloat("speed"), CivilianMove::kWalk);
    EXPECT_TRUE(p0.getComponent<CivilianMove>()->check);
    EXPECT_EQ(p0.getComponent<CivilianMove>()->destination.get(), &h.obj("/Bus/Door1"));
    EXPECT_EQ(h.obj("/Waiting/Crowd0/P1").getComponent<CivilianMove>()->destination.get(), &h.obj("/Bus/Door2"));

    auto& handling = h.comp<PassengerHandling>("/EventHandling");
    bool closeShownEarly = false;
    int seatsAfterFirst = -1;
    // Runs at most 2400 frames, the 40 s of the message below. Boarding takes figures out of
    // Crowd0 during h.frames(), so the ground check finishes its pass over the children first.
    for (int frame = 0; frame < 60 * 40 && waitingLeft() > 0; ++frame) {
        for (auto& p : h.obj("/Waiting/Crowd0").children())
            ASSERT_TRUE(overGround(p->position()))
                << p->name() << " left the walkable ground at x " << p->position().x << " z " << p->position().z;
        h.frames(1);
        if (seatsAfterFirst < 0 && waitingLeft() < 10) seatsAfterFirst = seatsShown();
        if (waitingLeft() > 0 && doorCloseShown()) closeShownEarly = true;
    }
    ASSERT_EQ(waitingLeft(), 0u) << "passengers still waiting after 40 s";
    EXPECT_EQ(seatsAfterFirst, 1);
    // One seat stands for the whole crowd: it appears with the first boarding, and the other nine
    // add none.
    EXPECT_EQ(seatsShown(), 1);
    EXPECT_EQ(handling.bus_passenger_index, 1);
    EXPECT_FALSE(closeShownEarly);
    EXPECT_TRUE(doorCloseShown());
    // Driving starts active in controls(), so finding it hidden shows that it was switched off
    // during the run.
    EXPECT_FALSE(h.obj("/Controls/Driving").activeSelf());
    // The tenth boarding takes the count back to 0 instead of leaving it at 10.
    EXPECT_EQ(PickPassenger::count, 0);
}

TEST_F(PickPassengerTest, CrowdOfNineNeverShowsTheDoorCloseButton) {
    // One short of a full crowd: the count stays at 9, since both the reset and the button wait
    // for the tenth boarding.
    load(9);
    VehicleControls::civilian_move = true;
    h.seconds(40);
    EXPECT_EQ(waitingLeft(), 0u);
    EXPECT_EQ(PickPassenger::count, 9);
    EXPECT_EQ(seatsShown(), 1);
    EXPECT_FALSE(doorCloseShown());
}

TEST_F(PickPassengerTest, NextStationCountsFromZeroAgainAndShowsOneMoreSeat) {
    load(10);
    VehicleControls::civilian_move = true;
    h.seconds(40);
    ASSERT_EQ(waitingLeft(), 0u);
    // Put away by hand, so the last check can tell whether Crowd1's single passenger brings the
    // button back.
    h.obj("/Controls/Station/DoorClose").setActive(false);

    // The next crowd is shown at the following door close and walks once the doors open again.
    VehicleControls::civilian_move = false;
    auto& handling = h.comp<PassengerHandling>("/EventHandling");
    handling.pick = true;
    handling.PickPassenger();
    ASSERT_TRUE(h.obj("/Waiting/Crowd1").activeSelf());
    h.frames(1);  // the shown crowd starts while the doors are shut, as at a door close
    VehicleControls::civilian_move = true;
    h.seconds(20);
    EXPECT_EQ(h.obj("/Waiting/Crowd1").childCount(), 0u);
    // The first crowd left the count at 0, so Q0 makes it 1, the value at which a seat is shown.
    // That seat comes on top of the first crowd's, making two.
    EXPECT_EQ(PickPassenger::count, 1);
    EXPECT_EQ(seatsShown(), 2);
    EXPECT_FALSE(doorCloseShown());
}

TEST_F(PickPassengerTest, AnyColliderEnteringAtCountOneShowsAnotherSeat) {
    load(1, /*withStray=*/true);
    VehicleControls::civilian_move = true;
    h.seconds(20);
    ASSERT_EQ(waitingLeft(), 0u);
    // With one passenger aboard the count rests at 1, so the stray meets the same condition that
    // showed the first seat.
    ASSERT_EQ(PickPassenger::count, 1);
    ASSERT_EQ(seatsShown(), 1);

    GameObject& stray = h.obj("/Stray");
    stray.setPosition(h.obj("/Bus/Door1").position());
    h.frames(2);
    EXPECT_EQ(seatsShown(), 2);
    EXPECT_EQ(PickPassenger::count, 1);  // not a passenger: not counted, not removed
    EXPECT_TRUE(h.scene().findPath("/Stray") != nullptr);
}

TEST_F(PickPassengerTest, PassengerTouchingBothDoorsBoardsOnce) {
    load(1);
    // Doors moved together so one figure overlaps both triggers in the same step.
    h.obj("/Bus/Door2").setLocalPosition({-2, 0, -1.5f});
    GameObject& p0 = h.obj("/Waiting/Crowd0/P0");
    p0.getComponent<NavMeshAgent>()->setEnabled(false);
    // Each box is 1.5 deep, so Door1 spans z -2.75 to -1.25 and the moved Door2 -2.25 to -0.75; a
    // figure of radius 0.3 at -1.75 is inside both. Counting each contact would give 2.
    // civilian_move is not set here, so boarding depends on contact alone.
    p0.setPosition(h.obj("/Bus").position() + vec3(-2, 0, -1.75f));
    h.frames(2);
    EXPECT_EQ(waitingLeft(), 0u);
    EXPECT_EQ(PickPassenger::count, 1);
    EXPECT_EQ(seatsShown(), 1);
}

TEST_F(PickPassengerTest, AfterTheDoorsCloseWalkersKeepTheLastDoorPosition) {
    load(10);
    VehicleControls::civilian_move = true;
    h.frames(3);
    GameObject& p0 = h.obj("/Waiting/Crowd0/P0");
    auto* agent = p0.getComponent<NavMeshAgent>();
    // Copied by value before the bus moves: Door1 is at (6, 0, -2) now and at (8, 0, 1)
    // afterwards, so an agent still following the door would fail the second check.
    const vec3 doorThen = h.obj("/Bus/Door1").position();
    EXPECT_LT(glm::distance(agent->destination(), doorThen), 1e-4f);

    VehicleControls::civilian_move = false;
    h.obj("/Bus").setPosition({10, 0, 3});
    h.frames(10);
    EXPECT_LT(glm::distance(agent->destination(), doorThen), 1e-4f);
    EXPECT_EQ(p0.getComponent<Animator>()->getFloat("speed"), CivilianMove::kWalk);  // never switched back
}

TEST_F(PickPassengerTest, MissingDoorIsReportedAndTheFigureStaysPut) {
    ASSERT_TRUE(h.load(station(1)));
    // The tag has to go before the first frame, because the door is looked up at start. load() is
    // not used, as it would reject the error this provokes.
    h.obj("/Bus/Door1").setTag("Untagged");
    h.frames(2);
    EXPECT_TRUE(h.engine().log().contains("no object tagged \"Door1\""));
    VehicleControls::civilian_move = true;
    GameObject& p0 = h.obj("/Waiting/Crowd0/P0");
    const vec3 before = p0.position();
    h.seconds(2);
    EXPECT_LT(glm::distance(p0.position(), before), 0.05f);
}

}  // namespace
