/*
 * The passenger bookkeeping is called directly here, without any driving or walking. Flags for
 * pick, drop and last drop are raised first, as a bay would do, and the door steps then act on
 * them: opening handles those who leave, and closing shows the next waiting crowd or ends the
 * level. Groups of seats and crowds are found by tag when the scene starts, and running indexes
 * into their children record how far each has been used. Content with too few figures or no groups
 * must end in log lines, with the calls still returning.
 */
#include <gtest/gtest.h>

#include "level/GameManager.h"
#include "platform/services/ProgressStore.h"
#include "route/PassengerHandling.h"
#include "tests/route/RouteScene.h"

using namespace route_scene;

namespace {

// The bookkeeping alone: three seats, two waiting crowds, two leaving crowds.
std::string station() {
    // Only the first waiting crowd is visible at the start; the seats and both leaving crowds are
    // hidden until a call shows them.
    return sceneText({
        object("EventHandling", {{"components", {{{"type", "GameManager"}}, {{"type", "PassengerHandling"}}}}}),
        controls(),
        dialogues(),
        object("Seats", {{"tag", "BusPassenger"}, {"children", {hidden("Seat0"), hidden("Seat1"), hidden("Seat2")}}}),
        object("Waiting", {{"tag", "PickPassenger"}, {"children", {object("Crowd0"), hidden("Crowd1")}}}),
        object("Leaving", {{"tag", "DropPassenger"}, {"children", {hidden("Crowd0"), hidden("Crowd1")}}}),
    });
}

class PassengerHandlingTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetStatics();
        ASSERT_TRUE(h.load(station()));
        h.frames(1);
        ASSERT_TRUE(h.errorLines().empty()) << h.errorLines().front();
    }
    PassengerHandling& ph() { return h.comp<PassengerHandling>("/EventHandling"); }
    // Gives one digit per seat in child order, so "110" means the first two are taken. A hidden
    // group gives "hidden" whatever its seats say, which tells an emptied bus from one with free
    // seats.
    std::string seats() {
        std::string s;
        for (auto& c : h.obj("/Seats").children()) s += c->activeSelf() ? '1' : '0';
        return h.obj("/Seats").activeSelf() ? s : "hidden";
    }
    bool shown(const std::string& path) { return h.obj(path).activeSelf(); }
    bool completed() { return shown("/Dialogues/Panel1"); }
    Harness h;
};

TEST_F(PassengerHandlingTest, StartFindsTheGroupsByTag) {
    EXPECT_EQ(ph().manager.get(), h.obj("/EventHandling").getComponent<GameManager>());
    EXPECT_EQ(ph().bus_passenger.get(), &h.obj("/Seats"));
    EXPECT_EQ(ph().pick_passenger.get(), &h.obj("/Waiting"));
    EXPECT_EQ(ph().drop_passenger.get(), &h.obj("/Leaving"));
}

// bus_passenger_index is both the number of seated figures and the index of the next free seat.
// After two boardings it is 2, and the drop-off lowers it to 1 and hides the seat at that index,
// leaving "100". The drop flag is used up by the call, so a later door opening does not repeat it.
TEST_F(PassengerHandlingTest, SeatsStackUpAndDropOffsTakeTheLatest) {
    ph().BusPassengerActive();
    ph().BusPassengerActive();
    EXPECT_EQ(seats(), "110");
    EXPECT_EQ(ph().bus_passenger_index, 2);

    ph().drop = true;
    ph().DropSetting();
    EXPECT_EQ(seats(), "100");
    EXPECT_EQ(ph().bus_passenger_index, 1);
    EXPECT_TRUE(shown("/Leaving/Crowd0"));
    EXPECT_FALSE(shown("/Leaving/Crowd1"));
    EXPECT_FALSE(ph().drop);
    EXPECT_EQ(ph().drop_passenger_index, 1);

    // The door close there is no level end.
    ph().CheckLastStation();
    EXPECT_FALSE(completed());
}

TEST_F(PassengerHandlingTest, LastDropEmptiesTheBusAndTheDoorCloseCompletesTheLevel) {
    h.engine().store().setInt("Cash", 100);
    ph().BusPassengerActive();
    ph().BusPassengerActive();
    ph().drop = true;
    ph().DropSetting();

    // The ordinary drop-off above used the first leaving crowd, so the last one shows Crowd1, and
    // it hides the seat group as a whole instead of one seat.
    ph().last_drop = true;
    ph().DropSetting();
    EXPECT_EQ(seats(), "hidden");
    EXPECT_TRUE(shown("/Leaving/Crowd1"));
    EXPECT_TRUE(ph().last_drop);  // kept for the door close
    EXPECT_FALSE(completed());

    ph().CheckLastStation();
    EXPECT_FALSE(ph().last_drop);
    EXPECT_TRUE(completed());
    // Completing the level adds 5000 to the 100 set at the start. The check clears last_drop as it
    // does so, which is why the second call below pays nothing.
    EXPECT_EQ(h.engine().store().getInt("Cash"), 5100);
    EXPECT_EQ(h.engine().timeScale(), 0);

    // Once only.
    ph().CheckLastStation();
    EXPECT_EQ(h.engine().store().getInt("Cash"), 5100);
}

// With no flag raised, opening the door moves neither the seats nor the index of the leaving
// crowds.
TEST_F(PassengerHandlingTest, DoorOpenAtAPlainStopChangesNothing) {
    ph().BusPassengerActive();
    ph().DropSetting();
    EXPECT_EQ(seats(), "100");
    EXPECT_FALSE(shown("/Leaving/Crowd0"));
    EXPECT_EQ(ph().drop_passenger_index, 0);
}

TEST_F(PassengerHandlingTest, NextCrowdShowsAtTheDoorCloseAfterAPickAnnouncement) {
    // Without the pick flag this call does nothing. Crowd0 is visible from the start, so the first
    // announced pick brings up Crowd1.
    ph().PickPassenger();
    EXPECT_FALSE(shown("/Waiting/Crowd1"));
    ph().pick = true;
    ph().drop = true;  // a drop-off bay may announce a pick-up station next
    ph().BusPassengerActive();
    ph().DropSetting();
    ph().PickPassenger();
    EXPECT_TRUE(shown("/Waiting/Crowd1"));
    EXPECT_FALSE(ph().pick);
    EXPECT_TRUE(shown("/Leaving/Crowd0"));
}

TEST_F(PassengerHandlingTest, StationInfoSetsTheKindOfStop) {
    struct Case {
        int next;
        bool pick, drop, last;
    };
    const Case cases[] = {{1, true, false, false},  {2, false, true, false},  {3, false, false, true},
                          {4, false, false, false}, {0, false, false, false}, {-1, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        // Cleared by hand so that each case shows only what its own number raises; numbers outside
        // 1 to 3 raise nothing.
        ph().pick = ph().drop = ph().last_drop = false;
        ph().StationInfo(c.next);
        EXPECT_EQ(ph().pick, c.pick);
        EXPECT_EQ(ph().drop, c.drop);
        EXPECT_EQ(ph().last_drop, c.last);
    }
    ph().pick = ph().drop = ph().last_drop = false;
    ph().StationInfo(4);
    ph().CheckLastStation();
    EXPECT_FALSE(completed());
    ph().StationInfo(3);
    ph().CheckLastStation();
    EXPECT_TRUE(completed());
}

TEST_F(PassengerHandlingTest, ContentShortOfFiguresIsReportedNotFatal) {
    // A drop-off with nobody seated, more leaving crowds asked for than authored, more seats
    // than the bus holds.
    ph().drop = true;
    // Four drop-offs are asked for in all. The bus is empty, so the seat index stays at 0 and does
    // not go negative, and with two crowds authored the third request is the one that reports
    // crowd 2.
    ph().DropSetting();
    EXPECT_EQ(ph().bus_passenger_index, 0);
    for (int i = 0; i < 3; ++i) {
        ph().drop = true;
        ph().DropSetting();
    }
    // Three of the five boardings find a seat; the fourth asks for index 3, is reported, and
    // leaves the index at 3.
    for (int i = 0; i < 5; ++i) ph().BusPassengerActive();
    EXPECT_EQ(seats(), "111");
    EXPECT_EQ(ph().bus_passenger_index, 3);
    EXPECT_TRUE(h.engine().log().contains("no seated figure shown"));
    EXPECT_TRUE(h.engine().log().contains("no leaving crowd 2"));
    EXPECT_TRUE(h.engine().log().contains("no seated figure 3"));
}

// A plain TEST is used because the fixture loads a complete station and insists on an empty error
// log. Each call below meets a missing group or manager and must return, and the last drop flag is
// still cleared.
TEST(PassengerHandlingScene, MissingGroupsAreReported) {
    route_scene::resetStatics();
    Harness h;
    ASSERT_TRUE(h.load(sceneText(
        Json::array({object("EventHandling", {{"components", Json::array({{{"type", "PassengerHandling"}}})}})}))));
    h.frames(1);
    auto& ph = h.comp<PassengerHandling>("/EventHandling");
    EXPECT_TRUE(h.engine().log().contains("no object tagged \"BusPassenger\""));
    EXPECT_TRUE(h.engine().log().contains("no GameManager"));
    ph.last_drop = true;
    ph.pick = true;
    ph.DropSetting();
    ph.CheckLastStation();
    ph.PickPassenger();
    ph.BusPassengerActive();
    EXPECT_FALSE(ph.last_drop);
}

}  // namespace
