// The gameplay scene as shipped, layout 0, played end to end through the screen's widgets.
#include <gtest/gtest.h>

#include "support/GameStatics.h"

#include <string>
#include <vector>

#include "level/CameraControl.h"
#include "level/MotorController.h"
#include "level/TimeSystem.h"
#include "level/VehicleControls.h"
#include "menus/LevelSelection.h"
#include "platform/media/Animator.h"
#include "platform/media/AudioSource.h"
#include "platform/media/VehicleCamera.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/paths/RoutePath.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Collider.h"
#include "platform/scene/PhysicsWorld.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "route/HintLine.h"
#include "promotion/PluginsInitialization.h"
#include "route/CrossingSetting.h"
#include "route/DropPassenger.h"
#include "route/Parking.h"
#include "route/PickPassenger.h"
#include "route/SoundManager.h"
#include "tests/support/Harness.h"

namespace {

// Build index given to loadBuild. The buttons tried at the end of a level lead to scenes 1 to 4,
// so a scene change always shows as a different currentIndex.
constexpr int kGameplay = 5;
// The main menu's promotion button without downloaded content (the tests have no network).
const char* const kNoPromotion = "CP Plugin Not Initialized";
// The slider runs from 0, closed, and its value times 30 is the bus speed these tests count on:
// 0.6 drives at 18, 0.4 at 12 and 0.3 at 9.
const char* const kThrottle = "/Canvas/Controls/Driving/Speed";
// 0.5 is straight ahead and the value the slider returns to when released. Lower values steer left
// and higher ones right, so 0.2 takes the first turn and 0.8 the junction.
const char* const kSteer = "/Canvas/Controls/Driving/Steer";
const char* const kDriving = "/Canvas/Controls/Driving";
const char* const kDoorOpen = "/Canvas/Controls/Station/DoorOpen";
const char* const kDoorClose = "/Canvas/Controls/Station/DoorClose";
// Ends in a slash so that a station's name can be appended directly. It is a plain char pointer,
// so the other operand of the + has to be a std::string.
const char* const kStations = "/Level0/Stations/";
// Between the second pick-up and the drop-off the route turns right at a junction with lights;
// between the drop-off and the last stop a road of buses crosses it.
const std::string kJunction = "/Level0/Traffic/Junction0/Junction";
// The zone in which the turn is steered. The bus body has to leave it with the steering still over
// for the turn to count as taken.
const std::string kJunctionTurn = "/Level0/Zones/Junction0Turn";
const std::string kRushJunction = "/Level0/Traffic/RushJunction/Junction";  // second group only
const std::string kCrossing = "/Level0/Traffic/Crossing0";

// The values are child indices under /Canvas/Dialogues, used by panel(). Reordering the dialogues
// in the scene breaks them; the layout test below pins the order by name.
enum Panel { kPause = 0, kComplete = 1, kFailed = 2, kGift = 6, kRateUs = 8 };

class StationRoad : public ::testing::Test {
protected:
    // The selected mode, the brake flag and the boarding count are static and outlive a scene, so
    // each test starts from reset values. A test that wants another mode sets it in its body,
    // after this has run.
    void SetUp() override { resetGameStatics(); }
    // The fixture's members are destroyed after TearDown, so the harness still exists when the
    // statics are reset here.
    void TearDown() override { resetGameStatics(); }

    // The real scene file by build index, and its first frame.
    void load() {
        // Whatever the scene should start with, such as the mode or a saved level number, has to
        // be set before this call. The message shows the last logged error, and the empty check
        // keeps back() from being called on an empty list.
        ASSERT_TRUE(h.loadBuild(kGameplay)) << (h.errorLines().empty() ? "" : h.errorLines().back());
        h.frames(1);
    }

    // Advances simulated time until the condition holds and tells whether it did. The condition is
    // tested before each frame, so one that already holds costs no time, and a condition with side
    // effects, as in the missed-turn test, runs once per frame.
    template <class F>
    bool runUntil(F cond, double limit, float dt = Harness::kFrame) {
        // The frame count is truncated: a limit of 10 at a dt of 0.1f gives 99 frames, because
        // 0.1f is slightly more than 0.1. Limits therefore need some slack.
        for (int i = 0; i < static_cast<int>(limit / dt); ++i) {
            if (cond()) return true;
            h.frames(1, dt);
        }
        // The last frame of the loop has not been looked at yet, so a condition it has just
        // fulfilled still counts.
        return cond();
    }

    // True only if the object and all its parents are active. Hiding /Canvas/Controls therefore
    // hides the buttons below it, whatever their own flags say.
    bool shown(const std::string& path) { return h.obj(path).activeInHierarchy(); }
    // Looks the path up directly because the answer may be a null pointer: an accepted bay is
    // removed from the scene, not just hidden.
    bool exists(const std::string& path) { return h.scene().findPath(path) != nullptr; }
    // Reads the panel's own flag, not that of its parents, and finds the panel by position. Use
    // the Panel values, not a literal index.
    bool panel(int i) { return h.obj("/Canvas/Dialogues").child(static_cast<size_t>(i))->activeSelf(); }
    GameObject& bus() { return h.obj("/Bus"); }
    // The bus follows the route as long as it carries a MotorController. A missed turn takes the
    // component away, so its absence is how the tests recognise a bus that has left its route.
    bool onPath() { return bus().getComponent<MotorController>() != nullptr; }
    // A direct query on the two boxes as they stand now. It needs no frame to pass, but both
    // objects must carry a BoxCollider.
    bool overlapping(const std::string& a, const std::string& b) {
        return PhysicsWorld::overlap(h.comp<BoxCollider>(a), h.comp<BoxCollider>(b));
    }
    // Valid until the stop is accepted, since the marker then goes and takes the bay with it.
    std::string bay(const std::string& station) { return kStations + station + "/Marker/Bay"; }
    AudioSource& desk() { return h.comp<AudioSource>("/EventHandling"); }
    VehicleCamera& rig() { return h.comp<VehicleCamera>("/Main Camera"); }
    ProgressStore& store() { return h.engine().store(); }
    double now() { return h.engine().time().time; }
    // Clips in the order they were played. A full run gives eight: one at the start, four for the
    // accepted stops and three for the door closes before the last.
    std::vector<std::string> announcements() {
        std::vector<std::string> out;
        // rfind with position 0 can match at the very start only, which makes it a prefix test.
        // Other one-shots on the same source, such as the crash or the result sounds, are left
        // out.
        for (auto& p : desk().history())
            if (p.oneShot && p.clip.rfind("station_", 0) == 0) out.push_back(p.clip);
        return out;
    }

    // The instruction lines drawn now: shown, with text, and with their Text drawn.
    std::vector<std::string> drawnLines() {
        std::vector<std::string> out;
        // An entry may be empty or have no Text. A line can be invisible in three ways: its object
        // or a parent is inactive, its Text is disabled, or its text is empty. All three are ruled
        // out before it counts as drawn.
        for (auto& line : h.comp<HintLine>("/Canvas/Hints").lines) {
            const Text* t = line ? line->getComponent<Text>() : nullptr;
            if (t && t->enabled() && line->activeInHierarchy() && !t->text.empty()) out.push_back(t->text);
        }
        return out;
    }
    // Exactly one instruction line is on the screen, and it is `text`.
    void oneLine(const std::string& text) {
        // Several lines can become active in the same frame, so one more frame runs before
        // looking, which lets the choice between them settle. Comparing the whole list then
        // catches a missing line as well as a second one.
        h.frames(1);
        EXPECT_EQ(drawnLines(), std::vector<std::string>{text});
    }

    // From the depot to the first turn: the tutorial holds the bus there and asks for steering.
    void driveToTurnLesson() {
        ASSERT_TRUE(shown("/Canvas/Tutorial/SpeedUp"));
        oneLine("Push the throttle up to drive");
        ASSERT_TRUE(h.drag(kThrottle, 0.6f));
        EXPECT_FALSE(shown("/Canvas/Tutorial/SpeedUp"));
        // The SteeringRight object serves turns to either side: it appears here for a left turn
        // and again at the junction for a right one. The side can therefore be checked in the
        // drawn text alone.
        ASSERT_TRUE(runUntil([&] { return shown("/Canvas/Tutorial/SteeringRight"); }, 10));
        EXPECT_TRUE(overlapping("/Bus/Body", "/Level0/Zones/FirstTurn"));
        EXPECT_TRUE(shown("/Canvas/Tutorial/SpeedDown"));
        // The slow-down line, the turn warning and the lesson's line are all up: one is drawn,
        // and it names the side.
        oneLine("Slow down, then steer left into the turn now");
        // Back at the tutorial in the second group, the lesson only prompts.
        if (LevelSelection::mode == 10) {
            // The bus rolls on in this group, so the standstill check below would fail; the early
            // return keeps it to the first group.
            EXPECT_FALSE(h.comp<VehicleControls>("/EventHandling").tutorial_stop) << "no hold in the second group";
            return;
        }
        const vec3 held = bus().position();
        // The throttle is still at 0.6, so without the hold the bus would cover 9 units in this
        // half second.
        h.seconds(0.5);
        EXPECT_LT(glm::distance(bus().position(), held), 1e-3f) << "the lesson holds the bus";
    }

    // Steers into the first turn, keeps the steering over until the zone is behind, lets go.
    void takeFirstTurn() {
        ASSERT_NO_FATAL_FAILURE(driveToTurnLesson());
        // Left of the centre at 0.5. In the first group this is also what ends the hold.
        ASSERT_TRUE(h.drag(kSteer, 0.2f));
        // Releasing the slider puts it back to 0.5, so it must stay over until the body has left
        // the zone.
        ASSERT_TRUE(runUntil([&] { return !overlapping("/Bus/Body", "/Level0/Zones/FirstTurn"); }, 10));
        ASSERT_TRUE(h.release(kSteer));
        EXPECT_FLOAT_EQ(h.comp<Slider>(kSteer).value(), 0.5f);
    }

    // Through the parking lesson: it holds the bus until the throttle is below 0.4.
    void passParkLesson() {
        ASSERT_TRUE(runUntil([&] { return shown("/Canvas/Tutorial/ParkRules"); }, 30));
        // The exact limit: the lesson wants a value below 0.4, so 0.4 itself must not free the
        // bus.
        ASSERT_TRUE(h.drag(kThrottle, 0.4f));
        // Taken before the hold check and used again at the end, where it is the starting point
        // for the distance driven after the lesson.
        const vec3 held = bus().position();
        if (LevelSelection::mode == 10) {
            EXPECT_FALSE(h.comp<VehicleControls>("/EventHandling").tutorial_stop) << "no hold in the second group";
        } else {
            h.seconds(0.5);
            EXPECT_LT(glm::distance(bus().position(), held), 1e-3f) << "0.4 is not slow enough for the lesson";
        }
        ASSERT_TRUE(h.drag(kThrottle, 0.3f));
        ASSERT_TRUE(runUntil([&] { return !shown("/Canvas/Tutorial/ParkRules"); }, 1));
        // At 9 the bus covers 4.5 units in half a second, so the 3 asked for below leaves room for
        // a slow start.
        h.seconds(0.5);
        EXPECT_GT(glm::distance(bus().position(), held), 3.f);
    }

    // Into the first bay at 12 (the bay lets the bus roll on), then down to 9 inside it.
    void stopInFirstBay() {
        ASSERT_TRUE(h.drag(kThrottle, 0.4f));
        // Parking goes by a separate sensor box, /Bus/Bay, not by the body box that the turn zones
        // and the barrier are tested with.
        ASSERT_TRUE(runUntil([&] { return overlapping("/Bus/Bay", bay("Pick1")); }, 20));
        const vec3 entered = bus().position();
        // At 12 the bus rolls 3.6 units in this time, enough for the 3-unit check below and little
        // enough to be still inside the bay.
        h.seconds(0.3);
        ASSERT_TRUE(overlapping("/Bus/Bay", bay("Pick1")));
        EXPECT_EQ(h.comp<Text>("/Canvas/Instructions").text, "Keep Speed Below 80 KMH To Park");
        EXPECT_FALSE(shown(kDoorOpen)) << "a stop at 12 is refused";
        EXPECT_TRUE(exists(bay("Pick1")));
        EXPECT_GT(glm::distance(bus().position(), entered), 3.f);
        ASSERT_TRUE(h.drag(kThrottle, 0.3f));
        // The limit is short on purpose. The bus is already in the bay, and at 9 it rolls at most
        // 1.8 units in 0.2 seconds, so the stop has to be taken almost at once.
        ASSERT_TRUE(runUntil([&] { return shown(kDoorOpen); }, 0.2)) << "a stop at 9 is taken";
    }

    // Drives on to `station` and slows to 9 for its bay until the stop is accepted.
    void stopAt(const std::string& station) {
        // After the doors close the driving controls are away for a second, and the throttle
        // cannot be dragged before they are back.
        ASSERT_TRUE(runUntil([&] { return shown(kDriving); }, 2));
        ASSERT_TRUE(h.drag(kThrottle, 0.6f));
        const vec3 at = h.obj(kStations + station).position();
        // Starts slowing well ahead, measured to the station object and not to the bay. At 9 the
        // remaining 25 units take under three seconds, well inside the limit for the stop below.
        ASSERT_TRUE(runUntil([&] { return glm::distance(bus().position(), at) < 25; }, 30)) << station;
        ASSERT_TRUE(h.drag(kThrottle, 0.3f));
        // The door button is the sign that the stop was accepted; openDoors relies on it being
        // there.
        ASSERT_TRUE(runUntil([&] { return shown(kDoorOpen); }, 10)) << station;
    }

    // Opens the doors at the current stop: door sound and animation, throttle closed, the
    // station's camera.
    void openDoors(const std::string& station) {
        // The door sounds add up over all stops, so each press is checked against the count just
        // before it.
        const size_t doorSounds = h.comp<AudioSource>("/Bus").oneShotCount("bus_door");
        ASSERT_TRUE(h.press(kDoorOpen));
        EXPECT_FALSE(shown(kDoorOpen));
        EXPECT_EQ(h.comp<AudioSource>("/Bus").oneShotCount("bus_door"), doorSounds + 1);
        EXPECT_EQ(h.comp<Animator>("/Bus/Doors").currentClip(), "Open");
        // Opening the doors closes the throttle, so the bus does not drive off when the controls
        // return. closeDoors checks that it stays put.
        EXPECT_FLOAT_EQ(h.comp<Slider>(kThrottle).value(), 0);
        EXPECT_EQ(rig().mode, VehicleCamera::Mode::Fixed);
        // Compares addresses, so the camera must be the one of this very station, not just any
        // with the same name.
        EXPECT_EQ(rig().target.get(), &h.obj(kStations + station + "/StationCamera"));
    }

    void closeDoors(bool lastStop = false) {
        const size_t doorSounds = h.comp<AudioSource>("/Bus").oneShotCount("bus_door");
        ASSERT_TRUE(h.press(kDoorClose));
        EXPECT_FALSE(shown(kDoorClose));
        EXPECT_EQ(h.comp<AudioSource>("/Bus").oneShotCount("bus_door"), doorSounds + 1);
        EXPECT_EQ(h.comp<Animator>("/Bus/Doors").currentClip(), "Close");
        // Closing the doors at the last stop completes the level and stops time, so the controls
        // and the following camera do not come back and the checks below do not apply.
        if (lastStop) return;
        EXPECT_FALSE(shown(kDriving));
        h.seconds(1);
        EXPECT_TRUE(shown(kDriving)) << "the driving controls come back a second after the doors close";
        EXPECT_EQ(rig().mode, VehicleCamera::Mode::SmoothFollow);
        EXPECT_EQ(rig().target.get(), &h.obj("/Bus/Follow"));
        const vec3 standing = bus().position();
        // The brake could hide an open throttle, so the bus is watched for half a second after the
        // controls have returned.
        h.seconds(0.5);
        EXPECT_LT(glm::distance(bus().position(), standing), 1e-3f) << "the throttle was closed at the door";
    }

    // The junction, as the tutorial teaches it: held at the light for the rules as the indicator
    // comes on, held at the turn until the bus steers, then the bus waits at the stop line for a
    // fresh green and turns.
    void throughJunction() {
        ASSERT_TRUE(runUntil([&] { return shown(kDriving); }, 2));
        ASSERT_TRUE(h.drag(kThrottle, 0.6f));
        ASSERT_TRUE(runUntil([&] { return shown("/Canvas/Signal"); }, 20));
        EXPECT_TRUE(shown("/Canvas/Tutorial/TrafficRules"));
        // Expected in both groups, unlike the first turn and the parking lesson, which only prompt
        // in the second.
        EXPECT_TRUE(h.comp<VehicleControls>("/EventHandling").tutorial_stop) << "held for the rules";
        int lit = 0;
        // Adds one per active lamp. Exactly one is right: none would be a dark indicator, and two
        // would mean the lamp of another phase was left on.
        for (auto& lamp : h.obj("/Canvas/Signal").children()) lit += lamp->activeSelf();
        EXPECT_EQ(lit, 1) << "the indicator shows this pole's light at once";
        oneLine("Stop at the red light");
        // Nothing is pressed between the two lessons. The hold for the rules ends by itself, and
        // the throttle is still at 0.6.
        ASSERT_TRUE(runUntil([&] { return shown("/Canvas/Tutorial/SteeringRight"); }, 20));
        EXPECT_TRUE(overlapping("/Bus/Body", kJunctionTurn));
        oneLine("Slow down, then steer right into the turn now");
        // Steered before the stop at the light and held over through the whole wait, since the
        // turn is taken when the bus moves on.
        ASSERT_TRUE(h.drag(kSteer, 0.8f));
        const vec3 line = h.obj(kJunction + "/Pole2/StopLineHome").position();
        // Signed distance along the bus's own heading: positive while the line is ahead, negative
        // once it is behind. Sideways offset does not count, so the value works whichever way the
        // road runs.
        auto toLine = [&] { return glm::dot(line - bus().position(), bus().forward()); };
        ASSERT_TRUE(runUntil([&] { return toLine() < 16; }, 10));
        // The bus stops with hardly any roll. Closed just under 16 units from the line, it must
        // still be more than 15 away.
        ASSERT_TRUE(h.drag(kThrottle, 0));
        EXPECT_GT(toLine(), 15.f) << "stopped short of the line";
        // Red has to be seen before green. A green that is already showing could be nearly over
        // and change while the bus is still crossing.
        ASSERT_TRUE(runUntil([&] { return shown("/Canvas/Signal/Red"); }, 25));
        ASSERT_TRUE(runUntil([&] { return shown("/Canvas/Signal/Green"); }, 25));
        ASSERT_TRUE(h.drag(kThrottle, 0.6f));
        ASSERT_TRUE(runUntil([&] { return !overlapping("/Bus/Body", kJunctionTurn); }, 10));
        ASSERT_TRUE(h.release(kSteer));
        // Gives a missed turn time to show, as a lost MotorController, before the checks.
        h.seconds(1);
        ASSERT_TRUE(onPath()) << "the turn was taken";
        EXPECT_FALSE(panel(kFailed));
    }

    // At rush hour lights straight on come first: held for the rules as the indicator comes on,
    // the bus waits short of the line for green and drives on.
    void throughRushLight() {
        ASSERT_TRUE(runUntil([&] { return shown(kDriving); }, 2));
        ASSERT_TRUE(h.drag(kThrottle, 0.6f));
        ASSERT_TRUE(runUntil([&] { return shown("/Canvas/Signal"); }, 20));
        EXPECT_TRUE(h.comp<VehicleControls>("/EventHandling").tutorial_stop) << "held for the rules";
        oneLine("Stop at the red light");
        const vec3 line = h.obj(kRushJunction + "/Pole3/StopLineHome").position();
        auto toLine = [&] { return glm::dot(line - bus().position(), bus().forward()); };
        ASSERT_TRUE(runUntil([&] { return toLine() < 16; }, 10));
        ASSERT_TRUE(h.drag(kThrottle, 0));
        // The way leads straight on, so a green that is already showing is taken as well; there is
        // no wait for a red first.
        ASSERT_TRUE(runUntil([&] { return shown("/Canvas/Signal/Green"); }, 25));
        ASSERT_TRUE(h.drag(kThrottle, 0.6f));
        // Twenty units past the line. The failed panel is checked after the bus has crossed, when
        // a violation would have shown.
        ASSERT_TRUE(runUntil([&] { return toLine() < -20; }, 10));
        EXPECT_FALSE(panel(kFailed));
    }

    // Waits short of the crossing until a crossing bus has just gone, then drives across.
    void acrossCrossing() {
        ASSERT_TRUE(runUntil([&] { return shown(kDriving); }, 2));
        ASSERT_TRUE(h.drag(kThrottle, 0.6f));
        const vec3 road = h.obj(kCrossing + "/Road").position();
        // The same signed distance as at the lights, measured to the middle of the road: the bus
        // stops with 14 units to go.
        ASSERT_TRUE(runUntil([&] { return glm::dot(road - bus().position(), bus().forward()) < 14; }, 20));
        ASSERT_TRUE(h.drag(kThrottle, 0));
        auto& recycler = h.comp<CrossingSetting>(kCrossing + "/Crossing/Recycler");
        // The recycler's count changes when a crossing bus has gone through. The first change
        // after stopping is awaited, so the gap behind that bus is used from its beginning.
        const int crossing = recycler.count;
        ASSERT_TRUE(runUntil([&] { return recycler.count != crossing; }, 10));
        // Close to full throttle, about 28 units a second. From 14 units before the road to 8
        // behind it is 22 units, which takes less than a second.
        ASSERT_TRUE(h.drag(kThrottle, 0.95f));
        ASSERT_TRUE(runUntil([&] { return glm::dot(road - bus().position(), bus().forward()) < -8; }, 3));
        EXPECT_FALSE(panel(kFailed)) << "across between two buses";
    }

    int seatsShown() {
        int n = 0;
        // One figure stands for a whole crowd: it appears with the first passenger to board, and
        // the other nine add none.
        for (auto& s : h.obj("/Bus/Seats").children()) n += s->activeSelf() ? 1 : 0;
        return n;
    }

    // Ten passengers walk over the pavement to the doors and board; the door-close button
    // comes with the tenth.
    void boardTen(const std::string& crowd, const std::string& station, int seatsBefore) {
        GameObject& group = h.obj("/Level0/Waiting/" + crowd);
        GameObject& pavement = h.obj(kStations + station);
        ASSERT_EQ(group.childCount(), 10u);
        // An agent off the mesh cannot walk, so a badly placed passenger is reported by name here
        // and not as a timeout later.
        for (auto& p : group.children()) ASSERT_TRUE(p->getComponent<NavMeshAgent>()->onNavMesh()) << p->name();
        // Distance at walking speed in one frame, plus 0.02 as slack. A passenger snapped to a new
        // place exceeds it clearly.
        const float maxStep = 2.f * Harness::kFrame + 0.02f;  // agent speed 2
        bool closeEarly = false;
        // Minus one means nobody has boarded yet.
        int seatsAtFirst = -1;
        std::string strayed, jumped;  // the first of each, if any
        std::vector<vec3> last;
        for (int frame = 0; frame < 60 * 30 && group.childCount() > 0; ++frame) {
            last.clear();
            for (auto& p : group.children()) last.push_back(p->position());
            h.frames(1);
            for (auto& p : group.children()) {
                // Measured in the station's own frame, so the same bounds hold for every station
                // however it is placed or turned in the scene.
                vec3 local = pavement.inverseTransformPoint(p->position());
                bool onPavement = local.x > -0.4f && local.x < 12.4f && local.z > -20.4f && local.z < 12.4f;
                if (!onPavement && strayed.empty())
                    strayed = p->name() + " at " + std::to_string(local.x) + ", " + std::to_string(local.z);
            }
            // Taken in the first frame with fewer than ten waiting, to show that the figure comes
            // with the first boarding and not with the last.
            if (seatsAtFirst < 0 && group.childCount() < 10) seatsAtFirst = seatsShown();
            if (group.childCount() > 0 && shown(kDoorClose)) closeEarly = true;
            // Nobody jumps: in a frame without a boarding everyone moved at walking pace at most.
            if (last.size() == group.childCount())
                for (size_t k = 0; k < last.size() && jumped.empty(); ++k)
                    if (glm::distance(group.child(k)->position(), last[k]) > maxStep) jumped = group.child(k)->name();
        }
        EXPECT_EQ(strayed, "") << "left the pavement";
        EXPECT_EQ(jumped, "") << "moved faster than walking";
        // Also the end of the frame limit: passengers who got stuck end up here with the station
        // named.
        ASSERT_EQ(group.childCount(), 0u) << "passengers still waiting at " << station;
        EXPECT_EQ(seatsAtFirst, seatsBefore + 1) << "the first boarding shows one seated figure";
        EXPECT_EQ(seatsShown(), seatsBefore + 1);
        EXPECT_FALSE(closeEarly);
        EXPECT_TRUE(shown(kDoorClose));
        // The count is static and shared by all crowds, so it has to be back at 0 before the next
        // one boards.
        EXPECT_EQ(PickPassenger::count, 0);
    }

    // The leaving crowd walks to its goal; the door-close button comes with the first arrival.
    void leave(const std::string& crowd) {
        GameObject& goal = h.obj("/Level0/Leaving/" + crowd + "/Goal");
        auto& arrived = h.comp<DropPassenger>("/Level0/Leaving/" + crowd + "/Goal");
        ASSERT_TRUE(shown("/Level0/Leaving/" + crowd));
        ASSERT_TRUE(runUntil([&] { return shown(kDoorClose); }, 20)) << crowd;
        // Leaving differs from boarding: the doors may close after the first of three has arrived,
        // while boarding waits for all ten.
        EXPECT_EQ(arrived.count, 1);
        ASSERT_TRUE(runUntil([&] { return arrived.count == 3; }, 10)) << crowd;
        for (auto& p : h.obj("/Level0/Leaving/" + crowd).children()) {
            // The goal is a child of the crowd it belongs to, next to the passengers, and has no
            // walk to check.
            if (p.get() == &goal) continue;
            EXPECT_LT(glm::distance(p->position(), goal.position()), 3.f) << p->name();
            // An animator speed of 0 means the passenger stands. Otherwise it would go on walking
            // on the spot after arriving.
            EXPECT_EQ(p->getComponent<Animator>()->getFloat("speed"), 0) << p->name();
        }
    }

    // gtest builds a new fixture object for each test, so no two tests share a harness.
    Harness h;
};

// ---- what the scripts find in the scene ------------------------------------------------------

std::vector<std::string> childNames(const GameObject& o) {
    // The order is kept and inactive children are included; the dialogues, all hidden at the
    // start, are listed this way.
    std::vector<std::string> out;
    for (auto& c : o.children()) out.push_back(c->name());
    return out;
}

TEST_F(StationRoad, LayoutHoldsWhatTheLevelScriptsAddress) {
    load();
    // Half a second of running, so that errors from the scripts' start and first updates are
    // logged before they are looked for.
    h.seconds(0.5);
    EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();

    EXPECT_EQ(childNames(h.obj("/Canvas/Controls")), (std::vector<std::string>{"Top", "Driving", "Station"}));
    EXPECT_EQ(childNames(h.obj("/Canvas/Controls/Station")), (std::vector<std::string>{"DoorOpen", "DoorClose"}));
    GameObject& dialogues = h.obj("/Canvas/Dialogues");
    EXPECT_EQ(childNames(dialogues), (std::vector<std::string>{"Pause", "Complete", "Failed", "Help", "Spare",
                                                               "LastLevel", "Gift", "PopUp", "RateUs"}));
    for (auto& p : dialogues.children()) EXPECT_FALSE(p->activeSelf()) << p->name();
    EXPECT_EQ(h.obj("/Canvas/Dialogues/Complete").child(2)->name(), "Next");
    EXPECT_EQ(childNames(*h.obj("/Canvas/Dialogues/Failed").child(0)),
              (std::vector<std::string>{"Crash", "Violation"}));

    for (const char* tag : {"Bus", "Player", "Fire", "Animations", "CameraView", "BusPassenger", "PickPassenger",
                            "DropPassenger", "Door1", "Door2", "MainCamera", "Finish", "Forward_Left", "Park"})
        EXPECT_NE(h.scene().findWithTag(tag), nullptr) << tag;
    EXPECT_NE(h.scene().find("InnerView"), nullptr);

    auto& vc = h.comp<VehicleControls>("/EventHandling");
    EXPECT_EQ(vc.speed_sprites.size(), 11u);
    EXPECT_EQ(vc.gear_sprites.size(), 2u);
    EXPECT_EQ(vc.clips.size(), 2u);
    auto& sound = h.comp<SoundManager>("/EventHandling");
    EXPECT_EQ(sound.station_clip.size(), 30u);
    EXPECT_EQ(sound.station_start_index.size(), 10u);
    EXPECT_EQ(sound.clips.size(), 4u);
    auto& cams = h.comp<CameraControl>("/Main Camera");
    EXPECT_EQ(cams.parking_start_points.size(), 10u);
    EXPECT_EQ(cams.buses.size(), 5u);
    EXPECT_GE(cams.bus_views.size(), 2u);

    // The bay chain from the one bay shown: every bay answers to the bus's sensor, pick-ups come
    // before the drop-offs they feed, and the chain ends at the last drop-off.
    std::vector<Parking*> shownBays;
    // Finds components on active objects only. The later bays are in the scene too but hidden,
    // which is why one result is expected.
    for (Parking* p : h.scene().findObjectsOfType<Parking>()) shownBays.push_back(p);
    ASSERT_EQ(shownBays.size(), 1u);
    Parking* bay = shownBays[0];
    int pickUps = 0, dropOffs = 0, stops = 0;
    for (; bay; ++stops) {
        // The chain is followed by reference, so a bay that points back to an earlier one would
        // never end the loop.
        ASSERT_LT(stops, 40) << "the bay chain loops";
        const GameObject& o = bay->gameObject();
        // The bus sensor and the bays have to carry the same name, so renaming either side breaks
        // parking.
        EXPECT_EQ(o.name(), h.obj("/Bus/Bay").name());
        EXPECT_EQ(o.parent()->name(), "Marker");
        const bool pick = o.child(0) && o.child(0)->compareTag("Pick");
        if (o.compareTag("Drop") || o.compareTag("Last_Drop")) {
            ++dropOffs;
            // Each ordinary drop-off takes one seated figure, so there must be at least as many
            // pick-ups before it: with two pick-ups the first drop-off gives 2 > 0. The last
            // drop-off empties the whole bus and is exempt.
            EXPECT_TRUE(o.compareTag("Last_Drop") || pickUps > dropOffs - 1) << o.path() << ": nobody seated to drop";
        } else {
            ++pickUps;
            // The first bay of the chain may do without the sign.
            EXPECT_TRUE(stops == 0 || pick) << o.path() << ": a pick-up bay carries its \"Pick\" sign first";
        }
        GameObject* next = bay->next_parking.get();
        if (!next) {
            EXPECT_TRUE(o.compareTag("Last_Drop")) << o.path() << " ends the chain";
            break;
        }
        // A bay becomes visible when the one before it is accepted. Two visible at once would let
        // the bus stop out of order.
        EXPECT_FALSE(next->activeSelf()) << next->path();
        bay = next->getComponent<Parking>();
        ASSERT_NE(bay, nullptr) << next->path();
    }
    GameObject& waiting = h.obj("/Level0/Waiting");
    EXPECT_EQ(static_cast<int>(waiting.childCount()), pickUps) << "one crowd per pick-up station";
    EXPECT_LE(pickUps, 2) << "the second crowd is always child 1";
    for (auto& crowd : waiting.children()) EXPECT_EQ(crowd->childCount(), 10u) << crowd->name();
    EXPECT_GE(static_cast<int>(h.obj("/Level0/Leaving").childCount()), dropOffs);
    // Each pick-up shows one more seated figure, so the bus needs at least one per pick-up
    // station.
    EXPECT_GE(static_cast<int>(h.obj("/Bus/Seats").childCount()), pickUps);
}

// ---- the whole road -------------------------------------------------------------------------

struct RoadCase {
    const char* name;
    // 0 for the first level group, 10 for the second, which has the rush-hour lights and no holds
    // in the first two lessons.
    int mode;
    // The saved number before and after. It goes up only when the level just completed is the
    // newest one unlocked: 0 becomes 1, but 4 stays 4 on a replay of the first level.
    int levelNumberBefore;
    int levelNumberAfter;
    const char* button;  // on the complete panel
    int scene;
};

// StationRoad already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class WholeRoad : public StationRoad, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(WholeRoad, FromTheDepotToTheLastDropOff) {
    const RoadCase& c = GetParam();
    // Mode and saved level are set before loading, so the scene's scripts find them when they
    // start.
    LevelSelection::mode = c.mode;
    store().setInt("LevelNumber", c.levelNumberBefore);
    load();

    ASSERT_NO_FATAL_FAILURE(takeFirstTurn());
    ASSERT_TRUE(onPath());
    ASSERT_NO_FATAL_FAILURE(passParkLesson());

    // Pick-up 1: ten passengers board; the next bay and its crowd appear.
    ASSERT_NO_FATAL_FAILURE(stopInFirstBay());
    EXPECT_TRUE(VehicleControls::brake);
    EXPECT_FALSE(shown(kDriving));
    EXPECT_FALSE(exists(kStations + std::string("Pick1/Marker"))) << "the accepted bay goes with its marker";
    EXPECT_TRUE(shown(bay("Pick2")));
    // The next bay appears when the stop is accepted, but its crowd waits until the doors have
    // closed again, as checked below.
    EXPECT_FALSE(shown("/Level0/Waiting/AtPick2"));
    const vec3 parked = bus().position();
    h.seconds(1);
    EXPECT_LT(glm::distance(bus().position(), parked), 1e-3f);
    ASSERT_NO_FATAL_FAILURE(openDoors("Pick1"));
    ASSERT_NO_FATAL_FAILURE(boardTen("AtPick1", "Pick1", 0));
    EXPECT_LT(glm::distance(bus().position(), parked), 1e-3f) << "held while the doors are open";
    ASSERT_NO_FATAL_FAILURE(closeDoors());
    EXPECT_TRUE(shown("/Level0/Waiting/AtPick2"));

    // The parking line has been up for its five seconds: it is cleared and not shown again.
    EXPECT_EQ(h.comp<Text>("/Canvas/Instructions").text, "");
    EXPECT_EQ(store().getInt("Tutorial"), 1);

    // Pick-up 2.
    ASSERT_NO_FATAL_FAILURE(stopAt("Pick2"));
    EXPECT_EQ(h.comp<Text>("/Canvas/Instructions").text, "");
    EXPECT_TRUE(shown(bay("Drop")));
    ASSERT_NO_FATAL_FAILURE(openDoors("Pick2"));
    ASSERT_NO_FATAL_FAILURE(boardTen("AtPick2", "Pick2", 1));
    ASSERT_NO_FATAL_FAILURE(closeDoors());

    // Drop-off: the most recent seated figure leaves with the station's crowd.
    if (LevelSelection::mode == 10) {
        // These lights come before the junction on the way, and each helper starts from wherever
        // the last one left the bus.
        ASSERT_NO_FATAL_FAILURE(throughRushLight());
    } else {
        EXPECT_FALSE(h.obj(kRushJunction).activeInHierarchy()) << "no rush-hour lights in the first group";
    }
    ASSERT_NO_FATAL_FAILURE(throughJunction());
    ASSERT_NO_FATAL_FAILURE(stopAt("Drop"));
    EXPECT_TRUE(shown(bay("LastDrop")));
    ASSERT_NO_FATAL_FAILURE(openDoors("Drop"));
    // The figures leave in reverse order: Seat1, filled at the second stop, goes first and Seat0
    // rides on.
    EXPECT_TRUE(shown("/Bus/Seats/Seat0"));
    EXPECT_FALSE(shown("/Bus/Seats/Seat1"));
    ASSERT_NO_FATAL_FAILURE(leave("AtDrop"));
    ASSERT_NO_FATAL_FAILURE(closeDoors());

    // Last drop-off: everyone leaves; closing the doors completes the level.
    ASSERT_NO_FATAL_FAILURE(acrossCrossing());
    ASSERT_NO_FATAL_FAILURE(stopAt("LastDrop"));
    ASSERT_NO_FATAL_FAILURE(openDoors("LastDrop"));
    // Here the parent of all the figures is hidden, so no seat is shown whatever its own flag
    // says.
    EXPECT_FALSE(shown("/Bus/Seats"));
    ASSERT_NO_FATAL_FAILURE(leave("AtLastDrop"));
    ASSERT_NO_FATAL_FAILURE(closeDoors(/*lastStop=*/true));

    EXPECT_EQ(h.engine().timeScale(), 0);
    EXPECT_TRUE(panel(kComplete));
    EXPECT_FALSE(shown("/Canvas/Controls"));
    EXPECT_TRUE(panel(kGift)) << "the first result panel brings the gift";
    EXPECT_FALSE(panel(kRateUs));
    // The whole reward, since the balance starts at nothing. The level pays the same in all four
    // cases, replays included.
    EXPECT_EQ(store().getInt("Cash"), 5000);
    EXPECT_EQ(h.comp<Text>("/Canvas/Dialogues/Complete/Earnings").text, "Earned: $5000    Cash: $5000");
    EXPECT_EQ(store().getInt("LevelNumber"), c.levelNumberAfter);
    EXPECT_TRUE(shown("/Canvas/Dialogues/Complete/Next"));
    const std::string taken = h.comp<Text>("/Canvas/Dialogues/Complete/Time").text;
    const TimeSystem& clock = h.comp<TimeSystem>("/EventHandling");
    // The clock counts down, so the time taken is the allotted total less what is left.
    EXPECT_EQ(taken, TimeSystem::formatTime(clock.total_time - clock.time));
    EXPECT_EQ(h.comp<Text>("/Canvas/Dialogues/Complete/Time1").text, taken);
    EXPECT_EQ(desk().oneShotCount("level_complete"), 1u);

    // One announcement at the start, one per accepted stop, one after each door close but the last.
    EXPECT_EQ(announcements(), (std::vector<std::string>{"station_00", "station_01", "station_02", "station_03",
                                                         "station_04", "station_05", "station_06", "station_07"}));
    const std::vector<std::string> doors = h.comp<Animator>("/Bus/Doors").playedClips();
    EXPECT_EQ(doors, (std::vector<std::string>{"Open", "Close", "Open", "Close", "Open", "Close", "Open", "Close"}));

    // The frozen level waits; the controls do not come back.
    h.seconds(2);
    EXPECT_FALSE(shown("/Canvas/Controls"));
    EXPECT_FALSE(panel(kFailed));

    ASSERT_TRUE(h.press(std::string("/Canvas/Dialogues/Complete/") + c.button));
    EXPECT_EQ(h.engine().scenes().currentIndex(), c.scene);
    // Completion stopped time, and the button has to start it again or the next scene would stand
    // still.
    EXPECT_EQ(h.engine().timeScale(), 1);
    // The message from the main menu's promotion button is tolerated; any other logged error fails
    // the test.
    EXPECT_EQ(h.errorsBut({kNoPromotion}), std::vector<std::string>{});
}

// Two groups, each with a first completion and a replay, and each row leaves by a different
// button. Restart is expected in scene 4, not directly in the gameplay scene.
const RoadCase kRoads[] = {
    {"FirstCompletionUnlocksTheNext", 0, 0, 1, "Next", 3},
    {"ReplayLeavesTheUnlockedLevel", 0, 4, 4, "Restart", 4},
    {"SecondGroupUnlocksItsNext", 10, 10, 11, "SelectBus", 2},
    {"SecondGroupReplay", 10, 19, 19, "MainMenu", 1},
};
// The generator turns each row's name into the test's name. gtest accepts letters and digits
// there, so the names have no spaces, and they must differ.
INSTANTIATE_TEST_SUITE_P(Layout0, WholeRoad, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- turns ----------------------------------------------------------------------------------

TEST_F(StationRoad, TurnTakenKeepsTheBusOnItsRoute) {
    load();
    ASSERT_NO_FATAL_FAILURE(takeFirstTurn());
    h.seconds(3);
    ASSERT_TRUE(onPath());
    EXPECT_TRUE(shown(kDriving));
    // Round the bend and heading west, on the route.
    const vec3 p = bus().position();
    EXPECT_LT(p.x, -20.f);
    // West is negative x here, so a value near -1 means the bend is fully behind.
    EXPECT_LT(bus().forward().x, -0.9f);
    const SplinePath& route = h.comp<RoutePath>("/Route").spline();
    // Distance from the bus to the nearest point of the route. The small tolerance tells a bus on
    // the route from one running beside it.
    EXPECT_LT(glm::distance(route.pointAt(route.closestDistance(p)), p), 0.05f);
    EXPECT_EQ(desk().oneShotCount("crash"), 0u);
    EXPECT_FALSE(shown("/Canvas/TurnHint/Left"));
    EXPECT_FALSE(shown("/Canvas/TurnHint/SlowDown"));
}

TEST_F(StationRoad, TurnMissedRunsStraightIntoTheBarrierAndFailsTheLevel) {
    load();
    ASSERT_NO_FATAL_FAILURE(driveToTurnLesson());
    // Steering the wrong way also ends the lesson, but the turn is not taken.
    ASSERT_TRUE(h.drag(kSteer, 0.8f));
    ASSERT_TRUE(runUntil([&] { return !onPath(); }, 10));
    // The turn is judged as the body leaves the zone; until then it could still be steered.
    EXPECT_FALSE(overlapping("/Bus/Body", "/Level0/Zones/FirstTurn"));
    EXPECT_FALSE(shown(kDriving));
    EXPECT_TRUE(h.comp<AudioSource>("/Bus").mute);

    // Straight on along its own heading at twice the path speed.
    const vec3 from = bus().position();
    const vec3 heading = bus().forward();
    h.seconds(0.5);
    const vec3 moved = bus().position() - from;
    // At a throttle of 0.6 the path speed is 18, and the bus runs on at twice that: 36 for half a
    // second is 18 units.
    EXPECT_NEAR(glm::length(moved), 0.5f * 2 * 18, 0.5f);
    // The dot product of two unit vectors is 1 when they agree, so this allows next to no drift
    // from the heading.
    EXPECT_GT(glm::dot(glm::normalize(moved), heading), 0.9999f);
    EXPECT_GT(heading.z, 0.99f) << "the missed turn leaves the bus heading north";

    ASSERT_TRUE(runUntil([&] { return desk().oneShotCount("crash") == 1; }, 5));
    // Read after the frame in which the crash sound was played. The delays below are measured from
    // here and can be off by up to a frame.
    const double hit = now();
    EXPECT_TRUE(overlapping("/Bus/Body", "/Level0/Traffic/Barrier0"));
    const vec3 stopped = bus().position();
    EXPECT_FALSE(h.comp<VehicleCamera>("/Main Camera").enabled());

    double fireAt = -1, failedAt = -1;
    // The condition also records when the fire and the panel first appear, with -1 for not yet.
    // Both are timed in one run, and the wait ends with the panel.
    ASSERT_TRUE(runUntil(
        [&] {
            if (fireAt < 0 && shown("/Bus/Fire/Engine") && shown("/Bus/Fire/Front")) fireAt = now() - hit;
            if (failedAt < 0 && panel(kFailed)) failedAt = now() - hit;
            return failedAt >= 0;
        },
        4));
    // Things happen on whole frames, so each delay may be late by less than one. The 1e-4 below
    // the bound allows for rounding in the summed time.
    EXPECT_GE(fireAt, 0.05 - 1e-4);
    EXPECT_LT(fireAt, 0.05 + Harness::kFrame);
    EXPECT_GE(failedAt, 3.05 - 1e-4);
    EXPECT_LT(failedAt, 3.05 + Harness::kFrame);

    EXPECT_LT(glm::distance(bus().position(), stopped), 1e-3f) << "the crash stops the bus";
    EXPECT_TRUE(shown("/Canvas/Dialogues/Failed/Reasons/Crash"));
    EXPECT_FALSE(shown("/Canvas/Dialogues/Failed/Reasons/Violation"));
    EXPECT_EQ(h.comp<Text>("/Canvas/Dialogues/Failed/Cause").text, "You missed the turn and crashed");
    EXPECT_EQ(h.engine().timeScale(), 0);
    EXPECT_FALSE(shown("/Canvas/Controls"));
    EXPECT_EQ(desk().oneShotCount("level_failed"), 1u);
    EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
}

// ---- countdown, pause -----------------------------------------------------------------------

TEST_F(StationRoad, CountdownToZeroFailsTheLevelOnce) {
    load();
    // The tutorial's own allotted time, from the first group's list.
    const TimeSystem& clock = h.comp<TimeSystem>("/EventHandling");
    ASSERT_EQ(clock.total_time, clock.level_times.at(0));
    EXPECT_EQ(h.comp<Text>("/Canvas/Timer").text, TimeSystem::formatTime(clock.time));
    // Some of the time has already gone by in loading, so the start is worked back: with 0.02
    // seconds used, it lies 0.02 before now.
    const double started = now() - (clock.total_time - clock.time);
    // Standing at the depot the whole time; coarse frames get there sooner.
    ASSERT_TRUE(runUntil([&] { return panel(kFailed); }, clock.total_time + 10, 0.1f));
    // The tolerance is two of the coarse 0.1-second frames used for the wait.
    EXPECT_NEAR(now() - started, clock.total_time, 0.2);
    EXPECT_EQ(h.comp<Text>("/Canvas/Timer").text, "0 0  : 0 0");
    // The two reason signs belong to a crash and a violation. Running out of time shows neither
    // and is told by the cause text.
    EXPECT_FALSE(shown("/Canvas/Dialogues/Failed/Reasons/Crash"));
    EXPECT_FALSE(shown("/Canvas/Dialogues/Failed/Reasons/Violation"));
    EXPECT_EQ(h.comp<Text>("/Canvas/Dialogues/Failed/Cause").text, "Time is up");
    EXPECT_EQ(h.engine().timeScale(), 0);
    // Frames keep coming after the level is lost. With the clock at zero, a second failure would
    // show as a second sound.
    h.seconds(2);
    EXPECT_EQ(desk().oneShotCount("level_failed"), 1u);
    EXPECT_TRUE(panel(kFailed));
    EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
}

TEST_F(StationRoad, PauseFreezesTheStationAndResumeCarriesOn) {
    load();
    ASSERT_NO_FATAL_FAILURE(takeFirstTurn());
    ASSERT_NO_FATAL_FAILURE(passParkLesson());
    ASSERT_NO_FATAL_FAILURE(stopInFirstBay());
    ASSERT_NO_FATAL_FAILURE(openDoors("Pick1"));
    // Lets the passengers set off, so that the pause catches them in the middle of walking.
    h.seconds(1);

    GameObject& crowd = h.obj("/Level0/Waiting/AtPick1");
    // The bus comes first, then the passengers in child order. Positions are copied, so an earlier
    // snapshot does not change with the scene.
    auto snapshot = [&] {
        std::vector<vec3> out{bus().position()};
        for (auto& p : crowd.children()) out.push_back(p->position());
        return out;
    };
    ASSERT_TRUE(h.press("/Canvas/Controls/Top/Pause"));
    EXPECT_EQ(h.engine().timeScale(), 0);
    EXPECT_TRUE(panel(kPause));
    EXPECT_FALSE(shown("/Canvas/Controls"));
    EXPECT_TRUE(h.comp<AudioSource>("/Bus").mute);
    EXPECT_TRUE(h.comp<AudioSource>("/Main Camera").mute);
    const auto frozen = snapshot();
    const std::string clock = h.comp<Text>("/Canvas/Timer").text;
    const size_t waiting = crowd.childCount();
    ASSERT_GT(waiting, 0u);

    // Frames still run, but at a time scale of 0 they must not move anything.
    h.seconds(2);
    const auto later = snapshot();
    ASSERT_EQ(later.size(), frozen.size());
    // Compared exactly, without a tolerance: no scaled time passes, so not even a tiny step is
    // allowed.
    for (size_t i = 0; i < later.size(); ++i) EXPECT_EQ(later[i], frozen[i]) << "object " << i << " moved while paused";
    EXPECT_EQ(h.comp<Text>("/Canvas/Timer").text, clock);

    ASSERT_TRUE(h.press("/Canvas/Dialogues/Pause/Resume"));
    EXPECT_EQ(h.engine().timeScale(), 1);
    EXPECT_FALSE(panel(kPause));
    EXPECT_TRUE(shown("/Canvas/Controls"));
    EXPECT_FALSE(h.comp<AudioSource>("/Main Camera").mute);
    // Resuming shows the controls as a whole again, but the driving part keeps its own state and
    // stays hidden until the doors have closed.
    EXPECT_FALSE(shown(kDriving)) << "still at the station";
    h.seconds(1.1);  // the clock shows whole seconds
    EXPECT_NE(h.comp<Text>("/Canvas/Timer").text, clock);
    // Boarded passengers leave the crowd, so the lists may differ in length as well as in
    // position; either counts as progress.
    EXPECT_NE(snapshot(), frozen) << "the passengers walk on";
    ASSERT_TRUE(runUntil([&] { return shown(kDoorClose); }, 30));
    EXPECT_EQ(crowd.childCount(), 0u);
    EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
}

// ---- leaving the level ----------------------------------------------------------------------

struct ExitCase {
    const char* name;
    // Both ways stop time before the button is pressed, so each button has to start it again from
    // a frozen level.
    bool crash;          // fail the level first, else pause it
    const char* button;  // under /Canvas/Dialogues
    int scene;
};

class LeavingTheLevel : public StationRoad, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(LeavingTheLevel, ButtonLoadsItsSceneWithTimeRunning) {
    const ExitCase& c = GetParam();
    load();
    if (c.crash) {
        ASSERT_NO_FATAL_FAILURE(driveToTurnLesson());
        ASSERT_TRUE(h.drag(kSteer, 0.8f));
        // The limit has to cover the drive to the barrier and the three seconds or so between the
        // crash and the panel.
        ASSERT_TRUE(runUntil([&] { return panel(kFailed); }, 10));
    } else {
        ASSERT_TRUE(h.press("/Canvas/Controls/Top/Pause"));
    }
    // Makes sure that time really stands still first; otherwise the check for a scale of 1 after
    // the press would prove nothing.
    ASSERT_EQ(h.engine().timeScale(), 0);
    ASSERT_TRUE(h.press(std::string("/Canvas/Dialogues/") + c.button));
    EXPECT_EQ(h.engine().scenes().currentIndex(), c.scene);
    EXPECT_EQ(h.engine().timeScale(), 1);
    EXPECT_EQ(h.errorsBut({kNoPromotion}), std::vector<std::string>{});
}

// Each button leads to the same scene from either panel: Restart to 4, SelectBus to 2 and MainMenu
// to 1.
const ExitCase kExits[] = {
    {"PauseRestart", false, "Pause/Restart", 4},    {"PauseMainMenu", false, "Pause/MainMenu", 1},
    {"FailedRestart", true, "Failed/Restart", 4},   {"FailedSelectBus", true, "Failed/SelectBus", 2},
    {"FailedMainMenu", true, "Failed/MainMenu", 1},
};
INSTANTIATE_TEST_SUITE_P(Layout0, LeavingTheLevel, ::testing::ValuesIn(kExits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
