/*
 * Drives a bus sensor into a parking bay and checks when the stop is accepted, what it tells
 * PassengerHandling and when the speed hint appears. bays() builds a chain of two bays whose tags
 * the tests vary; the bus is moved by setting its position, and its speed is simply the static
 * VehicleControls::move_speed. An accepted stop removes the first marker, so tests that try
 * several cases load a new scene for each one. The static state must be reset before every load.
 */
#include <gtest/gtest.h>

#include "level/GameManager.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"
#include "route/Parking.h"
#include "route/PassengerHandling.h"
#include "tests/route/RouteScene.h"

using namespace route_scene;

namespace {

// Two bays in a chain; the bus's sensor carries the bays' name and starts far away.
std::string bays(const std::string& bayTag, const std::string& nextSignTag, bool withNext = true) {
    Json bay1 = object("ParkSensor", {{"tag", bayTag}, {"components", {trigger({4, 2, 8}), {{"type", "Parking"}}}}});
    // Index 1 is the Parking entry, after the trigger at index 0. Without this link Marker2 is
    // still in the scene, but the first bay does not know of it.
    if (withNext) bay1["components"][1]["next_parking"] = "/Marker2/ParkSensor";
    return sceneText({
        object("EventHandling", {{"components",
                                  {{{"type", "GameManager"}, {"instructions", "/Canvas/Instructions:Text"}},
                                   {{"type", "PassengerHandling"}}}}}),
        object("Canvas", {{"children", {object("Instructions", {{"components", Json::array({{{"type", "Text"}}})}})}}}),
        controls(),
        dialogues(),
        object("Seats", {{"tag", "BusPassenger"}}),
        object("Waiting", {{"tag", "PickPassenger"}}),
        object("Leaving", {{"tag", "DropPassenger"}}),
        object("Marker1", {{"components", Json::array({{{"type", "RotateParking"}}})}, {"children", {bay1}}}),
        object("Marker2", {{"position", {0, 0, 30}},
                           {"components", Json::array({{{"type", "RotateParking"}}})},
                           {"children",
                            {hidden("ParkSensor", {{"tag", "Untagged"},
                                                   {"components", {trigger({4, 2, 8}), {{"type", "Parking"}}}},
                                                   {"children", {object("Sign", {{"tag", nextSignTag}})}}})}}}),
        object("Bus",
               {{"position", {0, 0, -50}},
                {"children", {object("ParkSensor", {{"tag", "Player"}, {"components", {trigger({1, 1, 1})}}})}}}),
    });
}

class ParkingTest : public ::testing::Test {
protected:
    void SetUp() override { resetStatics(); }
    void load(const std::string& bayTag = "Untagged", const std::string& signTag = "Pick", bool withNext = true) {
        ASSERT_TRUE(h.load(bays(bayTag, signTag, withNext)));
        h.frames(1);
        ASSERT_TRUE(h.errorLines().empty()) << h.errorLines().front();
    }
    void driveIn(float speed) {
        // Set before the move, so that the first contact already sees this speed.
        VehicleControls::move_speed = speed;
        h.obj("/Bus").setPosition({0, 0, 0});
        h.frames(4);  // the enter step, then stays
    }
    // The whole marker goes away with an accepted stop, not just the sensor below it, so a null
    // lookup means the stop was taken.
    bool firstBayGone() { return h.scene().findPath("/Marker1") == nullptr; }
    PassengerHandling& ph() { return h.comp<PassengerHandling>("/EventHandling"); }
    Harness h;
};

TEST_F(ParkingTest, StopIsAcceptedOnlyBelowTwelveEitherWay) {
    struct Case {
        float speed;
        bool accepted;
    };
    // The limit applies to the size of the speed and excludes 12 itself: 11.9 passes, while 12 and
    // -12 do not.
    const Case cases[] = {{9, true},   {-9, true},   {0, true},   {3, true},   {11.9f, true},
                          {12, false}, {-12, false}, {15, false}, {-30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // The fixture's own harness stays without a scene here. A shared scene would have lost its
        // bay after the first accepted case.
        Harness fresh;
        resetStatics();
        ASSERT_TRUE(fresh.load(bays("Untagged", "Pick")));
        fresh.frames(1);
        VehicleControls::move_speed = c.speed;
        fresh.obj("/Bus").setPosition({0, 0, 0});
        fresh.frames(4);
        EXPECT_EQ(fresh.scene().findPath("/Marker1") == nullptr, c.accepted);
        EXPECT_EQ(VehicleControls::brake, c.accepted);
        // An accepted stop zeroes the speed and sets the brake; a refused one must leave the speed
        // as the driver had it.
        EXPECT_EQ(VehicleControls::move_speed, c.accepted ? 0.f : c.speed);
        EXPECT_EQ(fresh.obj("/Controls/Station/DoorOpen").activeSelf(), c.accepted);
        EXPECT_EQ(fresh.obj("/Controls/Driving").activeSelf(), !c.accepted);
        EXPECT_EQ(fresh.obj("/Marker2/ParkSensor").activeSelf(), c.accepted);
    }
}

TEST_F(ParkingTest, SlowingDownInsideTheBayThenAccepts) {
    load();
    driveIn(12);
    // A full second of contact at exactly the limit, which shows that waiting alone does not get
    // the stop accepted.
    h.seconds(1);
    ASSERT_FALSE(firstBayGone());
    ASSERT_FALSE(VehicleControls::brake);
    VehicleControls::move_speed = 9;
    h.frames(2);  // already inside: the next stay accepts
    EXPECT_TRUE(firstBayGone());
    EXPECT_TRUE(VehicleControls::brake);
    EXPECT_TRUE(h.obj("/Marker2/ParkSensor").activeSelf());
}

TEST_F(ParkingTest, PassingThroughFastLeavesTheBayForALaterStop) {
    load();
    driveIn(24);
    // Out of the bay: its box is 8 long and centred on 0, so it ends at z = 4, and the next one,
    // centred on 30, begins at 26.
    h.obj("/Bus").setPosition({0, 0, 15});
    h.frames(2);
    ASSERT_FALSE(firstBayGone());
    VehicleControls::move_speed = -6;  // backs up into it
    // At z = 1 the sensor is inside the box again, and a reverse speed of 6 is below the limit of
    // 12.
    h.obj("/Bus").setPosition({0, 0, 1});
    h.frames(4);
    EXPECT_TRUE(firstBayGone());
}

TEST_F(ParkingTest, OnlyTheSensorNamedLikeTheBayCounts) {
    load();
    // The bay is called "ParkSensor" too. Speed 0 would be accepted, so the name is the only thing
    // that can refuse this stop.
    h.obj("/Bus/ParkSensor").setName("Body");
    driveIn(0);
    EXPECT_FALSE(firstBayGone());
    EXPECT_FALSE(VehicleControls::brake);
}

TEST_F(ParkingTest, BayAndNextBayTellTheKindOfStop) {
    struct Case {
        const char* bayTag;
        const char* signTag;
        bool withNext;
        bool pick, drop, last;
    };
    // The bay's own tag gives drop or last_drop, and the sign under the linked next bay gives
    // pick. "Drop" with "Pick" therefore raises both flags, while the final row has a "Pick" sign
    // in the scene that no bay links to.
    const Case cases[] = {
        {"Untagged", "Pick", true, true, false, false},   {"Untagged", "Other", true, false, false, false},
        {"Drop", "Pick", true, true, true, false},        {"Drop", "Other", true, false, true, false},
        {"Last_Drop", "Other", true, false, false, true}, {"Last_Drop", "Pick", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bayTag) + " / " + c.signTag + (c.withNext ? "" : " / no next bay"));
        Harness fresh;
        resetStatics();
        ASSERT_TRUE(fresh.load(bays(c.bayTag, c.signTag, c.withNext)));
        fresh.frames(1);
        // No speed is set, so these cases rely on resetStatics() leaving one below the limit.
        fresh.obj("/Bus").setPosition({0, 0, 0});
        fresh.frames(4);
        auto& p = fresh.comp<PassengerHandling>("/EventHandling");
        EXPECT_EQ(fresh.scene().findPath("/Marker1"), nullptr);
        EXPECT_EQ(p.pick, c.pick);
        EXPECT_EQ(p.drop, c.drop);
        EXPECT_EQ(p.last_drop, c.last);
        // The next bay opens only through the link; without it the chain ends and the sensor stays
        // hidden.
        EXPECT_EQ(fresh.obj("/Marker2/ParkSensor").activeSelf(), c.withNext);
        EXPECT_FALSE(fresh.obj("/Dialogues/Panel1").activeSelf());  // the level ends at the door close
        p.CheckLastStation();                                       // what the door close does first
        EXPECT_EQ(fresh.obj("/Dialogues/Panel1").activeSelf(), c.last);
    }
}

TEST_F(ParkingTest, ParkingHintUntilItHasOnceStayedUpItsFullTime) {
    // The bay takes the tag "Player" to match the bus's sensor, which the hint requires.
    load("Player", "Pick");
    auto& line = h.comp<Text>("/Canvas/Instructions");
    // Too fast to stop, so only the hint shows.
    driveIn(30);
    EXPECT_EQ(line.text, "Keep Speed Below 80 KMH To Park");
    // Long enough for the hint to run out by itself. Only then is the stored count expected to be
    // 1.
    h.seconds(5.1);
    EXPECT_EQ(line.text, "");
    EXPECT_EQ(h.engine().store().getInt("Tutorial"), 1);

    // Leaves the bay and enters it again, so that a new enter contact takes place; the stored
    // count now keeps the hint away.
    h.obj("/Bus").setPosition({0, 0, -50});
    h.frames(2);
    driveIn(30);
    EXPECT_EQ(line.text, "");
}

TEST_F(ParkingTest, HintOnlyWhileTheStoredTutorialCountIsZero) {
    // The count may come from an earlier run of the game: the store already holds it at load.
    struct Case {
        int stored;
        bool hint;
    };
    // The -1 row shows that the test is for exactly zero: a negative count hides the hint just as
    // a positive one does.
    const Case cases[] = {{0, true}, {1, false}, {4, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Harness fresh;
        resetStatics();
        // Written before the load, so the scene finds the count from its first frame on.
        fresh.engine().store().setInt("Tutorial", c.stored);
        ASSERT_TRUE(fresh.load(bays("Player", "Pick")));
        fresh.frames(1);
        VehicleControls::move_speed = 30;
        fresh.obj("/Bus").setPosition({0, 0, 0});
        fresh.frames(4);
        EXPECT_EQ(fresh.comp<Text>("/Canvas/Instructions").text, c.hint ? "Keep Speed Below 80 KMH To Park" : "");
    }
}

TEST_F(ParkingTest, HintOnlyForAColliderTaggedLikeTheBay) {
    // The bus's sensor is tagged "Player", so the tags differ. The speed is the one that brings up
    // the hint when they match.
    load("Drop", "Pick");
    driveIn(30);
    EXPECT_EQ(h.comp<Text>("/Canvas/Instructions").text, "");
}

}  // namespace
