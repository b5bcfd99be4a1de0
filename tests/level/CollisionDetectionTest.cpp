/*
 * Checks how the sensor on the bus body reacts to the tag of what it touches. Zones are built by
 * hand and passed straight to onTriggerEnter and onTriggerExit, so no driving or physics contact
 * is needed. The outcome is read from the turn flags and track verdict of the vehicle controls,
 * the tutorial's index, the camera shake and the canvas panels. The scene has to be loaded first,
 * and speed set before a turn zone is entered.
 */
#include "level/CollisionDetection.h"

#include "level/CameraShake.h"
#include "level/MotorController.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Collider.h"
#include "platform/ui/Text.h"
#include "route/CrossFunctionality.h"
#include "route/TutorialHandling.h"
#include "tests/level/LevelScene.h"

namespace {

// Both helpers work on the loaded scene, so call load() before them. Zones made with the same tag
// also share a name; keep the returned reference instead of looking one up by path.
class Contacts : public LevelTest {
protected:
    CollisionDetection& sensor() { return h.comp<CollisionDetection>("/Bus/Body"); }
    // A zone object to hand to the rules directly.
    Collider& zone(const std::string& tag) {
        GameObject& o = h.scene().createObject("Zone-" + tag);
        o.setTag(tag);
        o.setPosition({100, 0, 100});
        auto& c = o.addComponent<BoxCollider>();
        c.isTrigger = true;
        return c;
    }
};

TEST_F(Contacts, StartFindsTheLevelScripts) {
    load();
    EXPECT_EQ(sensor().controls.get(), &vc());
    EXPECT_EQ(sensor().tutorial_handling.get(), h.obj("/EventHandling").getComponent<TutorialHandling>());
}

TEST_F(Contacts, TurnZonesNeedThePlayerTag) {
    load();
    VehicleControls::move_speed = 9;
    VehicleControls& c = vc();
    const char* tags[] = {"Forward_Left", "Forward_Right"};
    // Paired with the tags by index, so each tag must set and clear its own flag.
    bool* flags[] = {&c.forward_left, &c.forward_right};
    for (int i = 0; i < 2; ++i) {
        Collider& z = zone(tags[i]);
        sensor().onTriggerEnter(z);
        EXPECT_TRUE(*flags[i]) << tags[i];
        sensor().onTriggerExit(z);
        EXPECT_FALSE(*flags[i]) << tags[i];
    }
    // From here the body lacks its tag, and turn, obstacle and crossing-bus zones must all be
    // ignored.
    h.obj("/Bus/Body").setTag("Untagged");
    sensor().onTriggerEnter(zone("Forward_Left"));
    EXPECT_FALSE(c.forward_left);
    sensor().onTriggerEnter(zone("Finish"));
    sensor().onTriggerEnter(zone("OtherBus"));
    h.frames(1);
    EXPECT_FALSE(panel(2));
    EXPECT_FALSE(h.comp<CameraShake>("/Main Camera").enabled());
}

// The exit must reach its verdict while back_right is still set, and only then clear it; the two
// expectations after the exit hold together only in that order.
TEST_F(Contacts, LeavingABackZoneJudgesBeforeClearing) {
    load();
    h.drag("/Canvas/Controls/Driving/Speed", 0);
    h.drag("/Canvas/Controls/Driving/Gear", 0);
    h.release("/Canvas/Controls/Driving/Gear");
    h.drag("/Canvas/Controls/Driving/Speed", 0.4f);  // -12, steering centred
    Collider& z = zone("Back_Right");
    sensor().onTriggerEnter(z);
    ASSERT_TRUE(vc().back_right);
    sensor().onTriggerExit(z);
    EXPECT_TRUE(vc().is_out_of_track);
    EXPECT_FALSE(vc().back_right);
}

TEST_F(Contacts, ParkZoneOutsideTheTutorial) {
    load();
    h.obj("/Bus/Body").setTag("Untagged");  // taken whatever carries the sensor
    sensor().onTriggerEnter(zone("Park"));
    EXPECT_TRUE(shown("/Canvas/ParkingHint"));
    EXPECT_FALSE(vc().tutorial_stop);
}

// In level 0 a Park zone moves the tutorial to index 2 and sets tutorial_stop in place of the
// parking hint, while a forward turn moves it to index 1 and still sets its flag.
TEST_F(Contacts, TutorialLevelHandsParkAndForwardTurnsToTheTutorial) {
    LevelSelection::current_level = 0;
    load();
    TutorialHandling& tutorial = h.comp<TutorialHandling>("/EventHandling");
    sensor().onTriggerEnter(zone("Park"));
    EXPECT_FALSE(shown("/Canvas/ParkingHint"));
    EXPECT_EQ(tutorial.index, 2);
    EXPECT_TRUE(vc().tutorial_stop);

    VehicleControls::move_speed = 9;
    sensor().onTriggerEnter(zone("Forward_Right"));
    EXPECT_TRUE(vc().forward_right) << "the turn is recorded as well";
    EXPECT_EQ(tutorial.index, 1);

    // Back to 0, as the forward turn left 1 and a back zone wrongly setting 1 again would go
    // unnoticed.
    tutorial.index = 0;
    VehicleControls::move_speed = -9;
    sensor().onTriggerEnter(zone("Back_Left"));
    EXPECT_EQ(tutorial.index, 0) << "back zones are not tutorial turns";
}

TEST_F(Contacts, ObstacleAndOtherBus) {
    load();
    sensor().onTriggerEnter(zone("Finish"));
    EXPECT_TRUE(h.comp<CameraShake>("/Main Camera").enabled());
    EXPECT_FALSE(shown("/Canvas/Controls/Driving"));
    // No frame has run since the hit: the shake starts and the driving controls go at once, but
    // the failed panel is not up yet. The crossing-bus checks below rely on it still being hidden.
    EXPECT_FALSE(panel(2));
    // A crossing bus's front sensor halts that bus; only its body is the bus.
    Collider& front = zone("OtherBus");
    // The component's presence on the touched object marks a front sensor, even when disabled; the
    // tag is the same as the body's.
    front.gameObject().addComponent<CrossFunctionality>().setEnabled(false);
    sensor().onTriggerEnter(front);
    EXPECT_FALSE(panel(2));
    sensor().onTriggerEnter(zone("OtherBus"));
    EXPECT_TRUE(panel(2));
    EXPECT_TRUE(shown("/Canvas/Dialogues/Failed/Reasons/Violation"));
    EXPECT_EQ(h.comp<Text>("/Canvas/Dialogues/Failed/Cause").text, "A crossing bus hit you");
}

// The lower-case forward_left shows that tags are matched by exact case. The speed is the one at
// which real turn zones set their flags, so the tag alone explains why nothing happens.
TEST_F(Contacts, OtherTagsDoNothing) {
    load();
    VehicleControls::move_speed = 9;
    for (const char* tag : {"Traffic", "Passenger", "Drop", "forward_left", "Level", "Untagged"}) {
        Collider& z = zone(tag);
        sensor().onTriggerEnter(z);
        sensor().onTriggerExit(z);
    }
    // A frame runs before the checks, so an effect that only shows on the next update would be
    // caught too.
    h.frames(1);
    EXPECT_FALSE(vc().forward_left || vc().forward_right || vc().back_left || vc().back_right);
    EXPECT_FALSE(vc().is_out_of_track);
    EXPECT_FALSE(shown("/Canvas/ParkingHint"));
    EXPECT_FALSE(panel(2));
    EXPECT_NE(h.obj("/Bus").getComponent<MotorController>(), nullptr);
}

}  // namespace
