/*
 * Drives the bus through the real on-screen controls of a loaded level and checks what follows:
 * speed, sound, gear, turns, derailing, doors, cameras and hints. Input goes in by dragging,
 * pressing or setting a slider, frames carry it into the static fields of VehicleControls such as
 * move_speed and brake, and the tests read those fields, the scene objects and the panels. Some
 * tests write the static fields or call a handler directly, to stand in for a bay or a turn zone.
 * Order matters there, since a frame run in between may recompute the speed from the throttle.
 */
#include "level/VehicleControls.h"

#include <cmath>

#include "level/CameraShake.h"
#include "level/MotorController.h"
#include "platform/media/Animator.h"
#include "platform/media/VehicleCamera.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Collider.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "route/PassengerHandling.h"
#include "route/SoundManager.h"
#include "route/TurnSymbol.h"
#include "tests/level/LevelScene.h"

namespace {

// The level is loaded in SetUp, so a test on this fixture can no longer choose the level or edit
// the scene data; the ones that need to do so start from LevelTest.
class Driving : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        load();
    }
    Text& speedo() { return h.comp<Text>("/Canvas/Controls/Driving/SpeedText"); }
    Image& speedoPicture() { return h.comp<Image>("/Canvas/Controls/Driving/Speedometer"); }
    AudioSource& busSound() { return h.comp<AudioSource>("/Bus"); }
    void reverse() {
        // The lever is refused above a low throttle, so the throttle goes to zero first. It stays
        // there afterwards, and a test has to raise it again to move backwards.
        h.drag("/Canvas/Controls/Driving/Speed", 0);
        h.drag("/Canvas/Controls/Driving/Gear", 0);
        // The gear changes on the release, not during the drag.
        h.release("/Canvas/Controls/Driving/Gear");
        ASSERT_EQ(vc().gear_value, -1);
    }
};

// Each step adds 3 to the speed and 24 to the speedometer, so the display is eight times the
// speed: throttle 0.5 is step 5, speed 15, shown as 120. A throttle between two steps counts as
// the lower one, which is why 0.99 still gives 27 and not 30.
struct StepRow {
    float throttle;
    float forward;  // move_speed, forward gear
    int speedo;
    const char* sprite;
};

// The eleven throttle steps, with values on and just off each step boundary.
const StepRow kSteps[] = {
    {0.00f, 0, 0, "speed_0"},    {0.05f, 0, 0, "speed_0"},     {0.10f, 3, 24, "speed_1"},   {0.19f, 3, 24, "speed_1"},
    {0.20f, 6, 48, "speed_2"},   {0.30f, 9, 72, "speed_3"},    {0.40f, 12, 96, "speed_4"},  {0.50f, 15, 120, "speed_5"},
    {0.60f, 18, 144, "speed_6"}, {0.70f, 21, 168, "speed_7"},  {0.80f, 24, 192, "speed_8"}, {0.90f, 27, 216, "speed_9"},
    {0.99f, 27, 216, "speed_9"}, {1.00f, 30, 240, "speed_10"},
};

TEST_F(Driving, ThrottleStepsSetSpeedSpeedometerAndPicture) {
    for (const StepRow& r : kSteps) {
        h.drag("/Canvas/Controls/Driving/Speed", r.throttle);
        EXPECT_FLOAT_EQ(VehicleControls::move_speed, r.forward) << "throttle " << r.throttle;
        EXPECT_EQ(speedo().text, std::to_string(r.speedo)) << "throttle " << r.throttle;
        EXPECT_EQ(speedoPicture().sprite.name, r.sprite) << "throttle " << r.throttle;
        EXPECT_FLOAT_EQ(VehicleControls::slider_speed, r.throttle);
        EXPECT_EQ(h.comp<Text>("/Canvas/Controls/Driving/SpeedText/Gear").text, "D");
    }
    // The same table serves both directions, since reverse changes only the sign of move_speed and
    // the gear letter.
    reverse();
    for (const StepRow& r : kSteps) {
        h.drag("/Canvas/Controls/Driving/Speed", r.throttle);
        EXPECT_FLOAT_EQ(VehicleControls::move_speed, -r.forward) << "reverse, throttle " << r.throttle;
        // Never negative on the speedometer: the R beside it says which way.
        EXPECT_EQ(speedo().text, std::to_string(r.speedo)) << "reverse, throttle " << r.throttle;
        EXPECT_EQ(h.comp<Text>("/Canvas/Controls/Driving/SpeedText/Gear").text, "R");
    }
}

TEST_F(Driving, EngineSoundFollowsDirection) {
    h.drag("/Canvas/Controls/Driving/Speed", 0.5f);
    EXPECT_EQ(busSound().clip.name, "engine");
    EXPECT_TRUE(busSound().isPlaying());
    // Going forward, the volume is half the throttle: 0.5 gives 0.25 here and 0.6 gives 0.3
    // further down. In reverse the same 0.5 throttle plays at 0.5 and at a higher pitch.
    EXPECT_FLOAT_EQ(busSound().volume, 0.25f);
    EXPECT_FLOAT_EQ(busSound().pitch, 1.f);

    reverse();
    EXPECT_TRUE(busSound().clip.empty()) << "standing still clears the engine clip";
    h.drag("/Canvas/Controls/Driving/Speed", 0.5f);
    EXPECT_FLOAT_EQ(VehicleControls::move_speed, -15);
    EXPECT_EQ(speedo().text, "120");
    EXPECT_FLOAT_EQ(busSound().volume, 0.5f);
    EXPECT_FLOAT_EQ(busSound().pitch, 1.2f);

    // Back to forward: the pitch stays where reverse left it.
    h.drag("/Canvas/Controls/Driving/Speed", 0.2f);
    // The throttle was lowered to 0.2 just before, because the lever would not be accepted at 0.5.
    h.drag("/Canvas/Controls/Driving/Gear", 1);
    h.release("/Canvas/Controls/Driving/Gear");
    h.drag("/Canvas/Controls/Driving/Speed", 0.6f);
    EXPECT_FLOAT_EQ(VehicleControls::move_speed, 18);
    EXPECT_FLOAT_EQ(busSound().volume, 0.3f);
    EXPECT_FLOAT_EQ(busSound().pitch, 1.2f);
}

TEST_F(Driving, GearLeverTogglesOnlyAtLowThrottle) {
    Slider& lever = h.comp<Slider>("/Canvas/Controls/Driving/Gear");
    Image& picture = h.comp<Image>("/Canvas/Controls/Driving/Gear/Handle");

    // The limit for changing gear lies between the two throttles tried here: 0.35 is refused and
    // 0.25 accepted. The refused attempt must leave the gear, the picture and the forward motion
    // as they were.
    h.drag("/Canvas/Controls/Driving/Speed", 0.35f);
    h.drag("/Canvas/Controls/Driving/Gear", 0);
    h.release("/Canvas/Controls/Driving/Gear");
    EXPECT_EQ(vc().gear_value, 1);
    EXPECT_FLOAT_EQ(lever.value(), 1) << "the lever springs back to the gear in force";
    EXPECT_EQ(picture.sprite.name, "gear_forward");
    EXPECT_GT(VehicleControls::move_speed, 0);

    h.drag("/Canvas/Controls/Driving/Speed", 0.25f);
    h.drag("/Canvas/Controls/Driving/Gear", 0);
    h.release("/Canvas/Controls/Driving/Gear");
    EXPECT_EQ(vc().gear_value, -1);
    EXPECT_FLOAT_EQ(lever.value(), 0);
    EXPECT_EQ(picture.sprite.name, "gear_reverse");
    // The speed takes the new sign when the next frame reads the throttle: 0.25 falls in step 2,
    // which is 6, so reverse makes it -6.
    h.frames(1);
    EXPECT_FLOAT_EQ(VehicleControls::move_speed, -6);

    // A release without a drag is enough to flip the gear back, so the lever acts as a toggle and
    // its position is then set to match the gear.
    h.release("/Canvas/Controls/Driving/Gear");
    EXPECT_EQ(vc().gear_value, 1);
    EXPECT_FLOAT_EQ(lever.value(), 1);
    EXPECT_EQ(picture.sprite.name, "gear_forward");
}

TEST_F(Driving, SteeringSpringsBackToCentre) {
    h.drag("/Canvas/Controls/Driving/Steer", 0.1f);
    EXPECT_FLOAT_EQ(h.comp<Slider>("/Canvas/Controls/Driving/Steer").value(), 0.1f);
    h.release("/Canvas/Controls/Driving/Steer");
    // The middle of the slider, 0.5, means straight ahead; lower values steer left and higher ones
    // right.
    EXPECT_FLOAT_EQ(h.comp<Slider>("/Canvas/Controls/Driving/Steer").value(), 0.5f);
}

TEST_F(Driving, BrakeHoldsTheBusAndLeavesTheSpeedometer) {
    h.drag("/Canvas/Controls/Driving/Speed", 0.3f);
    ASSERT_EQ(speedo().text, "72");
    // As a bay does when it holds the bus.
    VehicleControls::brake = true;
    // The speed is zeroed by hand along with the brake. The check is that full throttle, worth 30
    // and 240 on the display, then overwrites neither this zero nor the 72 already shown.
    VehicleControls::move_speed = 0;
    float z = h.obj("/Bus").position().z;
    h.drag("/Canvas/Controls/Driving/Speed", 1);
    h.frames(30);
    EXPECT_FLOAT_EQ(VehicleControls::move_speed, 0);
    EXPECT_EQ(speedo().text, "72");
    EXPECT_NEAR(h.obj("/Bus").position().z, z, 1e-4f);
}

TEST_F(Driving, BusFollowsThePathAtTheStepSpeed) {
    h.drag("/Canvas/Controls/Driving/Speed", 0.5f);
    float z = h.obj("/Bus").position().z;
    h.seconds(1);
    // Throttle 0.5 is 15 units a second along a stretch that runs straight in z; the tolerance
    // allows for about one frame of travel at either end.
    EXPECT_NEAR(h.obj("/Bus").position().z - z, 15, 0.3f);
}

TEST_F(Driving, TutorialStopHoldsTheBus) {
    // Unlike the brake case, nothing sets the speed to zero here: the flag alone must keep it
    // there while the slider value is still recorded.
    vc().tutorial_stop = true;
    h.drag("/Canvas/Controls/Driving/Speed", 1);
    float z = h.obj("/Bus").position().z;
    h.seconds(0.5);
    EXPECT_FLOAT_EQ(VehicleControls::move_speed, 0);
    EXPECT_FLOAT_EQ(h.comp<MotorController>("/Bus").speed, 0);
    EXPECT_NEAR(h.obj("/Bus").position().z, z, 1e-4f);
    EXPECT_FLOAT_EQ(VehicleControls::slider_speed, 1) << "the raw throttle is still read";
}

// Turn check: steering toward the zone within the turn speed sets `check`; away clears it;
// centred, or above the turn speed, leaves it as it was.
struct CheckRow {
    int zone;        // -1: none
    float throttle;  // forward gear
    float steer;
    bool before;
    bool after;
};
// The turn speed lies between throttle 0.7, which sets the check, and 0.8, which does not. Rows
// with `before` true show what clears it: steering 0.7 in a left zone does, but 0.8 at throttle
// 0.9 does not, because above the turn speed the steering is not judged at all. Zone -1 shows that
// nothing changes outside a zone.
const CheckRow kChecks[] = {
    {0, 0.4f, 0.3f, false, true}, {0, 0.7f, 0.2f, false, true},   {0, 0.8f, 0.2f, false, false},
    {0, 0.4f, 0.7f, true, false}, {0, 0.4f, 0.5f, true, true},    {0, 0.4f, 0.5f, false, false},
    {0, 0.9f, 0.8f, true, true},  {1, 0.4f, 0.7f, false, true},   {1, 0.4f, 0.3f, true, false},
    {1, 1.0f, 0.3f, true, true},  {-1, 0.4f, 0.2f, false, false}, {-1, 0.4f, 0.8f, true, true},
};

TEST_F(Driving, TurnCheckTable) {
    VehicleControls& c = vc();
    for (const CheckRow& r : kChecks) {
        c.forward_left = r.zone == 0;
        c.forward_right = r.zone == 1;
        c.check = r.before;
        // The sliders are set directly and a single frame judges them, so no row is affected by
        // positions passed through during a drag.
        h.comp<Slider>("/Canvas/Controls/Driving/Steer").setValue(r.steer);
        h.comp<Slider>("/Canvas/Controls/Driving/Speed").setValue(r.throttle);
        h.frames(1);
        EXPECT_EQ(c.check, r.after) << "zone " << r.zone << " throttle " << r.throttle << " steer " << r.steer
                                    << " before " << r.before;
    }
    c.forward_left = c.forward_right = false;
}

TEST_F(Driving, TurnZonesRecordOnlyInTheirDirection) {
    VehicleControls& c = vc();
    auto& left = h.obj("/Canvas/TurnHint/Left");

    VehicleControls::move_speed = -9;
    // The second argument picks the zone: 0 is forward left, 2 back left and 3 back right. The
    // first says whether the bus enters or leaves. The sign of move_speed at the time of the call
    // decides whether an entry is recorded.
    c.turnHandling(true, 0);
    EXPECT_FALSE(c.forward_left) << "a forward zone entered while reversing";
    EXPECT_FALSE(left.activeSelf());
    c.check = true;
    // Crash() judges the exit from a turn. With no zone recorded the bus cannot derail, yet the
    // check is still cleared, so it does not carry over to the next turn.
    c.Crash();
    EXPECT_FALSE(c.check);
    EXPECT_FALSE(c.is_out_of_track);

    VehicleControls::move_speed = -9;
    c.turnHandling(true, 3);
    EXPECT_TRUE(c.back_right);
    EXPECT_TRUE(h.obj("/Canvas/TurnHint/Right").activeSelf());
    VehicleControls::move_speed = 0;
    // Needed because exits closer together than a tenth of a second are judged once; without the
    // wait, the call below would be ignored and its expectation would hold for the wrong reason.
    h.seconds(0.15);  // past the previous exit's judging guard
    c.Crash();
    EXPECT_FALSE(c.is_out_of_track) << "a zone left at standstill does not derail";
    c.turnHandling(false, 3);
    EXPECT_TRUE(c.back_right) << "standing still clears nothing";
    // Written again because the frames in between ran with the throttle at zero. A forward speed
    // is used on purpose, to leave a back zone in the opposite direction.
    VehicleControls::move_speed = 6;
    c.turnHandling(false, 3);
    EXPECT_FALSE(c.back_right) << "a recorded zone clears in either direction";
    EXPECT_FALSE(h.obj("/Canvas/TurnHint/Right").activeSelf());

    VehicleControls::move_speed = 12;
    c.turnHandling(true, 2);
    EXPECT_FALSE(c.back_left) << "a back zone entered while driving forward";
}

TEST_F(Driving, TwoTurnExitsWithinATenthOfASecondAreJudgedOnce) {
    VehicleControls& c = vc();
    // Throttle 0.8 is above the turn speed, so the frames run later in this test cannot set the
    // check again and the last exit counts as missed.
    h.drag("/Canvas/Controls/Driving/Speed", 0.8f);
    c.check = true;
    c.forward_left = true;
    c.Crash();  // taken: clears check
    c.Crash();  // ignored, although the turn would now count as missed
    EXPECT_FALSE(c.is_out_of_track);
    h.seconds(0.15);
    c.Crash();
    EXPECT_TRUE(c.is_out_of_track);
}

// Drives into the left turn zone with the throttle at `throttle`, steering at `steer` while in it.
class TurnZone : public Driving {
protected:
    // The steering is set only once the zone has been recorded, so that it is judged inside the
    // zone. A failed ASSERT here leaves just this helper, and the calling test goes on.
    void enterZone(float throttle, float steer) {
        h.drag("/Canvas/Controls/Driving/Speed", throttle);
        ASSERT_TRUE(runUntil([&] { return vc().forward_left; }, 10)) << "never reached the turn zone";
        EXPECT_TRUE(h.comp<TurnSymbol>("/Canvas/TurnHint").symbol_active) << "the turn hint is requested";
        h.comp<Slider>("/Canvas/Controls/Driving/Steer").setValue(steer);
    }
    // Derailing takes the MotorController off the bus, so its presence tells whether the bus still
    // follows the path.
    bool onPath() { return h.obj("/Bus").getComponent<MotorController>() != nullptr; }
};

TEST_F(TurnZone, TurnTakenFollowsTheBend) {
    enterZone(0.4f, 0.3f);
    ASSERT_TRUE(runUntil([&] { return !vc().forward_left; }, 10));
    EXPECT_FALSE(vc().check);
    EXPECT_FALSE(vc().is_out_of_track);
    EXPECT_TRUE(onPath());
    h.seconds(8);
    // The bend goes left, towards negative x. Eight seconds at throttle 0.4, or 12 units a second,
    // leave ample distance to get well past it.
    EXPECT_LT(h.obj("/Bus").position().x, -30) << "the bus took the bend";
    EXPECT_FALSE(panel(2));
    EXPECT_FALSE(h.comp<CameraShake>("/Main Camera").enabled());
}

TEST_F(TurnZone, SpeedingUpAfterSteeringStillTakesTheTurn) {
    enterZone(0.7f, 0.3f);
    // One frame at an allowed speed sets the check. The later 0.9 is above the turn speed, which
    // leaves the check as it was, so the exit still counts as taken.
    h.frames(1);
    ASSERT_TRUE(vc().check);
    h.comp<Slider>("/Canvas/Controls/Driving/Speed").setValue(0.9f);
    ASSERT_TRUE(runUntil([&] { return !vc().forward_left; }, 10));
    EXPECT_FALSE(vc().is_out_of_track);
    EXPECT_TRUE(onPath());
}

TEST_F(TurnZone, TurnMissedDerailsCrashesAndFails) {
    enterZone(0.8f, 0.3f);  // steering toward the turn, but above the turn speed
    ASSERT_TRUE(runUntil([&] { return vc().is_out_of_track; }, 10));
    // The judgement sets the flag; one further frame lets the path component go and the controls
    // disappear before they are looked at.
    h.frames(1);
    EXPECT_FALSE(onPath());
    EXPECT_FALSE(vc().forward_left) << "the zone is cleared right after the turn is judged";
    EXPECT_FALSE(shown("/Canvas/Controls/Driving"));
    EXPECT_TRUE(h.comp<AudioSource>("/Bus").mute);

    // Off the path the bus runs straight at twice its speed, into the obstacle.
    float x = h.obj("/Bus").position().x;
    float z = h.obj("/Bus").position().z;
    h.seconds(0.5);
    // Speed 24 doubled is 48 units a second, so half a second covers 24.
    EXPECT_NEAR(h.obj("/Bus").position().z - z, 24, 0.6f);
    EXPECT_NEAR(h.obj("/Bus").position().x, x, 0.5f);

    CameraShake& shake = h.comp<CameraShake>("/Main Camera");
    ASSERT_TRUE(runUntil([&] { return shake.enabled(); }, 5)) << "never hit the obstacle";
    EXPECT_FALSE(h.comp<VehicleCamera>("/Main Camera").enabled());
    EXPECT_EQ(desk().oneShotCount("crash"), 1u);
    float stopZ = h.obj("/Bus").position().z;
    EXPECT_FALSE(vc().is_out_of_track);

    // Frames are a sixtieth of a second, counted from the hit: 2, then 3, then 180, then 186. The
    // flames appear on the third and the failed panel somewhere between 3.0 and 3.1 s.
    h.frames(2);  // 0.033 s
    EXPECT_FALSE(shown("/Fire/Flame0"));
    h.frames(1);  // 0.05 s
    EXPECT_TRUE(shown("/Fire/Flame0"));
    EXPECT_TRUE(shown("/Fire/Flame1"));
    h.frames(177);  // 3.0 s
    EXPECT_FALSE(panel(2));
    h.frames(6);  // 3.1 s
    EXPECT_TRUE(panel(2));
    EXPECT_TRUE(shown("/Canvas/Dialogues/Failed/Reasons/Crash"));
    EXPECT_FALSE(shown("/Canvas/Dialogues/Failed/Reasons/Violation"));
    EXPECT_FLOAT_EQ(h.engine().timeScale(), 0);
    EXPECT_NEAR(h.obj("/Bus").position().z, stopZ, 1e-3f) << "the crashed bus stays where it hit";
}

TEST_F(TurnZone, OffThePathAtFifteenCoversThirtyPerSecond) {
    // The speed is low enough for the turn, but centred steering never sets the check, so this is
    // a miss through steering rather than through speed.
    enterZone(0.5f, 0.5f);  // the steering never moved
    ASSERT_TRUE(runUntil([&] { return vc().is_out_of_track; }, 10));
    h.frames(1);
    float z = h.obj("/Bus").position().z;
    h.seconds(1);
    EXPECT_NEAR(h.obj("/Bus").position().z - z, 30, 0.6f);
}

TEST_F(Driving, TouchingAnotherBusFailsAtOnce) {
    GameObject& other = h.scene().createObject("Crossing");
    other.setTag("OtherBus");
    other.setPosition({0, 0, 6});
    auto& box = other.addComponent<BoxCollider>();
    // A trigger reports the contact without pushing the bus. The box is 4 long and centred at z 6,
    // so it spans z 4 to 8, ahead of the bus.
    box.isTrigger = true;
    box.size = {4, 4, 4};
    h.drag("/Canvas/Controls/Driving/Speed", 0.4f);
    ASSERT_TRUE(runUntil([&] { return panel(2); }, 3));
    EXPECT_TRUE(shown("/Canvas/Dialogues/Failed/Reasons/Violation"));
    EXPECT_FALSE(shown("/Canvas/Dialogues/Failed/Reasons/Crash"));
    EXPECT_FALSE(shown("/Fire/Flame0"));
    EXPECT_FLOAT_EQ(h.engine().timeScale(), 0);
    // The path component is gone only after another frame, which still runs although the time
    // scale is 0.
    h.frames(1);
    EXPECT_EQ(h.obj("/Bus").getComponent<MotorController>(), nullptr);
}

class Doors : public Driving {};

TEST_F(Doors, OpenAndCloseAtAStation) {
    PassengerHandling& passengers = h.comp<PassengerHandling>("/EventHandling");
    h.drag("/Canvas/Controls/Driving/Speed", 0.3f);
    // What the bay does when it accepts the stop.
    VehicleControls::brake = true;
    // Stage 0 swaps the driving controls for the door-open button; stage 1, used further down,
    // brings up the door-close button.
    gm().controlActiveDeactive(false, 0);
    h.frames(1);
    ASSERT_TRUE(shown("/Canvas/Controls/Station/DoorOpen"));
    ASSERT_FALSE(shown("/Canvas/Controls/Driving"));

    h.press("/Canvas/Controls/Station/DoorOpen");
    EXPECT_EQ(h.comp<AudioSource>("/Bus").oneShotCount("door"), 1u);
    EXPECT_TRUE(VehicleControls::brake);
    EXPECT_TRUE(VehicleControls::civilian_move);
    // Opening the doors also resets the throttle. That is why the bus stays put at the end of the
    // test, when the brake is off and the controls are back.
    EXPECT_FLOAT_EQ(throttle().value(), 0);
    EXPECT_EQ(h.comp<Animator>("/Animations").currentClip(), "Open");
    EXPECT_FALSE(shown("/Canvas/Controls/Station/DoorOpen"));
    EXPECT_EQ(h.comp<VehicleCamera>("/Main Camera").mode, VehicleCamera::Mode::Fixed);
    EXPECT_EQ(h.comp<VehicleCamera>("/Main Camera").target.get(), &h.obj("/StationCameras/P0"));

    // Set by hand in place of real boarding, so that closing the doors brings out the next pick-up
    // crowd.
    passengers.pick = true;
    gm().controlActiveDeactive(false, 1);
    // Taken before the doors close, so that exactly one further announcement can be checked once
    // the controls return.
    size_t announcements = desk().history().size();
    h.press("/Canvas/Controls/Station/DoorClose");
    EXPECT_EQ(h.comp<AudioSource>("/Bus").oneShotCount("door"), 2u);
    EXPECT_FALSE(VehicleControls::brake);
    EXPECT_FALSE(VehicleControls::civilian_move);
    EXPECT_EQ(h.comp<Animator>("/Animations").currentClip(), "Close");
    EXPECT_FALSE(shown("/Canvas/Controls/Station/DoorClose"));
    EXPECT_TRUE(shown("/Crowds/C1")) << "the next pick-up crowd appears";
    EXPECT_EQ(vc().count_bus_stop, 1);

    // The controls, the announcement and the following camera return about one second after
    // closing: not yet at 0.9 s, but present at 1.05 s.
    h.seconds(0.9);
    EXPECT_FALSE(shown("/Canvas/Controls/Driving"));
    h.seconds(0.15);
    EXPECT_TRUE(shown("/Canvas/Controls/Driving"));
    EXPECT_EQ(desk().history().size(), announcements + 1);
    EXPECT_EQ(h.comp<VehicleCamera>("/Main Camera").mode, VehicleCamera::Mode::SmoothFollow);
    EXPECT_EQ(h.comp<VehicleCamera>("/Main Camera").target.get(), &h.obj("/Bus/Follow"));

    // The throttle went to 0 with the doors: the bus stands until it is raised again.
    float z = h.obj("/Bus").position().z;
    h.seconds(0.5);
    EXPECT_FLOAT_EQ(VehicleControls::move_speed, 0);
    EXPECT_NEAR(h.obj("/Bus").position().z, z, 1e-4f);
}

TEST_F(Doors, ClosingAtTheLastDropCompletesTheLevel) {
    // Marks this stop as the final one, so closing the doors opens the complete panel instead of
    // starting the return to driving.
    h.comp<PassengerHandling>("/EventHandling").last_drop = true;
    VehicleControls::brake = true;
    gm().controlActiveDeactive(false, 0);
    vc().Door_open(nullptr);
    EXPECT_FALSE(shown("/Bus/Seats"));
    vc().Door_close(nullptr);
    EXPECT_TRUE(panel(1));
    EXPECT_FLOAT_EQ(h.engine().timeScale(), 0);
    // Well past the one-second return after a normal stop. The time scale is 0, so that return
    // must not happen behind the panel.
    h.seconds(3);
    EXPECT_FALSE(shown("/Canvas/Controls")) << "the driving controls do not come back";
    EXPECT_FALSE(shown("/Canvas/Controls/Driving"));
}

// Per level, the door closes after which the station camera moves on by one extra entry and the
// announcements by two.
struct SkipRow {
    int level;
    bool skips[4];  // after stops 0..3
};
// Worked through for level 8: skips after stops 1 and 2 move the camera by 2 in all, and the
// announcements by 4 plus the usual one per stop, which makes 8.
const SkipRow kSkips[] = {
    {0, {false, false, false, false}}, {1, {false, false, false, false}}, {2, {false, false, false, false}},
    {3, {false, false, false, false}}, {4, {true, false, false, false}},  {5, {true, false, false, false}},
    {6, {true, false, false, false}},  {7, {false, false, false, false}}, {8, {false, true, true, false}},
    {9, {true, false, true, false}},
};

// Built on LevelTest rather than Driving because the level and the group have to be chosen before
// the scene is loaded.
class Skips : public LevelTest, public ::testing::WithParamInterface<SkipRow> {};

TEST_P(Skips, StationCameraAndAnnouncementsSkip) {
    const SkipRow& r = GetParam();
    LevelSelection::current_level = r.level;
    // Odd levels run in the second group and even ones in the first, while the expected skips
    // depend on the level number alone.
    LevelSelection::mode = r.level % 2 ? 10 : 0;  // either group
    load();
    // Lets the opening announcement pass before the starting index is read; otherwise it would be
    // counted as part of the first stop.
    h.seconds(0.05);  // the sound desk's start announcement
    SoundManager& sound = h.comp<SoundManager>("/EventHandling");
    int camera = cams().parking_camera_index;
    int announcement = sound.station_index;
    for (int k = 0; k < 4; ++k) {
        vc().Door_close(nullptr);
        // Waits out the one-second return to driving, during which the indices move on, so that
        // each stop is finished before the next one begins.
        h.seconds(1.05);
        camera += r.skips[k] ? 1 : 0;
        announcement += (r.skips[k] ? 2 : 0) + 1;
        EXPECT_EQ(cams().parking_camera_index, camera) << "level " << r.level << " stop " << k;
        EXPECT_EQ(sound.station_index, announcement) << "level " << r.level << " stop " << k;
        // Compares the rule itself with the table, so a mismatch shows whether the rule or its use
        // in Door_close is at fault.
        EXPECT_EQ(VehicleControls::skipsAfterStop(r.level, k), r.skips[k]);
    }
}
INSTANTIATE_TEST_SUITE_P(Levels, Skips, ::testing::ValuesIn(kSkips),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(Driving, ParkingHintShowsForFiveSecondsEachTime) {
    vc().ParkingNotify(true);
    EXPECT_TRUE(shown("/Canvas/ParkingHint"));
    h.seconds(4.9);
    EXPECT_TRUE(shown("/Canvas/ParkingHint"));
    h.seconds(0.2);
    EXPECT_FALSE(shown("/Canvas/ParkingHint"));
    // A wait left running could hide a later showing too early, which the next two parts check
    // from the outside.
    EXPECT_EQ(vc().routineCount(), 0u) << "the hide leaves no wait behind";

    // A later showing gets its full five seconds, whatever the earlier one started.
    h.seconds(6.9);  // 12 s after the first
    vc().ParkingNotify(true);
    h.seconds(4.9);
    EXPECT_TRUE(shown("/Canvas/ParkingHint"));
    h.seconds(0.2);
    EXPECT_FALSE(shown("/Canvas/ParkingHint"));

    // Shown again while up: five seconds from the newer showing.
    vc().ParkingNotify(true);
    // Three seconds in, the first wait has two left. If the second showing did not replace it, the
    // hint would vanish before the 4.9 s check.
    h.seconds(3);
    vc().ParkingNotify(true);
    h.seconds(4.9);
    EXPECT_TRUE(shown("/Canvas/ParkingHint"));
    h.seconds(0.2);
    EXPECT_FALSE(shown("/Canvas/ParkingHint"));
    EXPECT_EQ(vc().routineCount(), 0u);
}

TEST_F(Driving, CameraButtonCycle) {
    VehicleCamera& rig = h.comp<VehicleCamera>("/Main Camera");
    struct View {
        VehicleCamera::Mode mode;
        const char* target;
        bool dashboard;
        float height, distance;
    };
    using M = VehicleCamera::Mode;
    // Dashboard, fixed, next fixed, driving ... the fixed views go on from where they stopped.
    const View expected[] = {
        {M::SmoothFollow, "/Bus/InnerView", true, 6, 16}, {M::Fixed, "/CameraViews/V0", false, 3, 9},
        {M::Fixed, "/CameraViews/V1", false, 3, 9},       {M::SmoothFollow, "/Bus/Follow", false, 6, 16},
        {M::SmoothFollow, "/Bus/InnerView", true, 6, 16}, {M::Fixed, "/CameraViews/V2", false, 3, 9},
        {M::Fixed, "/CameraViews/V0", false, 3, 9},       {M::SmoothFollow, "/Bus/Follow", false, 6, 16},
    };
    EXPECT_EQ(rig.target.get(), &h.obj("/Bus/Follow"));
    int press = 0;
    for (const View& v : expected) {
        h.press("/Canvas/Controls/Top/Camera");
        ++press;
        EXPECT_EQ(rig.mode, v.mode) << "press " << press;
        EXPECT_EQ(rig.target.get(), &h.obj(v.target)) << "press " << press;
        EXPECT_EQ(shown("/Canvas/Dashboard"), v.dashboard) << "press " << press;
        EXPECT_FLOAT_EQ(rig.height, v.height);
        EXPECT_FLOAT_EQ(rig.distance, v.distance);
    }
}

}  // namespace
