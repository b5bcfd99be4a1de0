/*
 * Loads small JSON scenes and checks the sound source, the animator and the camera rig through
 * what they expose. The first two keep a bounded record of what was played plus separate counts,
 * and the tests compare both after play, stop and activation changes. For the camera, CameraScene
 * sets up a vehicle on a straight route with a rig aimed at a point on it; the tests advance
 * frames and compare the camera's pose with one computed from that point.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/media/Animator.h"
#include "platform/media/AudioSource.h"
#include "platform/media/VehicleCamera.h"
#include "platform/paths/PathFollower.h"
#include "platform/paths/RoutePath.h"
#include "tests/support/Harness.h"

namespace {

// Compares each axis on its own, so a failure names the axis. A tolerance of 0 demands exactly
// equal values, which the tests for a resting camera use.
void expectNear(vec3 a, vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The component text is pasted in as raw JSON without escaping, so it has to be a complete object.
std::string oneObject(const std::string& component, bool active = true) {
    return R"({"objects": [{"name": "Thing", "active": )" + std::string(active ? "true" : "false") +
           R"(, "components": [)" + component + "]}]}";
}

}  // namespace

// ---- audio -----------------------------------------------------------------------------------

TEST(AudioSourceTest, AuthoredFieldsLoadAndPlayOnAwakeFollowsActivation) {
    Harness h;
    ASSERT_TRUE(h.load(oneObject(R"({"type": "AudioSource", "clip": "engine", "volume": 0.25, "pitch": 1.2,
                                    "mute": true, "loop": true, "playOnAwake": true})",
                                 false)));
    auto& a = h.comp<AudioSource>("/Thing");
    EXPECT_EQ(a.clip.name, "engine");
    EXPECT_EQ(a.volume, 0.25f);
    EXPECT_EQ(a.pitch, 1.2f);
    EXPECT_TRUE(a.mute);
    EXPECT_TRUE(a.loop);
    EXPECT_FALSE(a.isPlaying());  // its object starts hidden

    h.obj("/Thing").setActive(true);
    EXPECT_TRUE(a.isPlaying());
    h.obj("/Thing").setActive(false);
    EXPECT_FALSE(a.isPlaying());  // a hidden source falls silent
    h.obj("/Thing").setActive(true);
    EXPECT_TRUE(a.isPlaying());
    // Both activations count as plays, although the history folds them into one entry with repeats
    // = 2.
    EXPECT_EQ(a.playCount("engine"), 2u);
    ASSERT_EQ(a.history().size(), 1u);  // the same start twice in a row
    const AudioSource::Played& p = a.history().back();
    EXPECT_EQ(p.clip, "engine");
    EXPECT_FALSE(p.oneShot);
    // A muted start is still recorded, with its authored volume beside the flag; muting does not
    // turn the recorded volume into 0.
    EXPECT_TRUE(p.muted);
    EXPECT_TRUE(p.loop);
    EXPECT_EQ(p.volume, 0.25f);
    EXPECT_EQ(p.pitch, 1.2f);
    EXPECT_EQ(p.repeats, 2);

    Harness bad;
    // A field of the wrong type fails the whole load rather than falling back to a default, and
    // the log names the component and the field.
    EXPECT_FALSE(bad.engine().scenes().loadFromText(oneObject(R"({"type": "AudioSource", "volume": "loud"})"),
                                                    "fixture.json", 5));
    EXPECT_TRUE(bad.engine().log().contains("AudioSource.volume: expected a number"));
}

TEST(AudioSourceTest, ClipPlayAndOneShotsAreKeptApart) {
    Harness h;
    ASSERT_TRUE(h.load(oneObject(R"({"type": "AudioSource"})")));
    auto& a = h.comp<AudioSource>("/Thing");
    a.play();  // nothing to play
    EXPECT_FALSE(a.isPlaying());
    EXPECT_TRUE(a.history().empty());

    // Choosing a clip does not start it; only the play call below does.
    a.setClip({"engine"});
    EXPECT_FALSE(a.isPlaying());
    a.play();
    EXPECT_TRUE(a.isPlaying());
    // A one-shot plays over the clip and leaves it playing.
    a.playOneShot({"door"});
    EXPECT_EQ(a.clip.name, "engine");
    EXPECT_TRUE(a.isPlaying());
    // An empty one-shot is ignored and leaves no trace, as the total of four entries below
    // confirms.
    a.playOneShot({});
    // A new clip stops the old one; clearing it too.
    a.setClip({"horn"});
    EXPECT_FALSE(a.isPlaying());
    a.play();
    a.clearClip();
    EXPECT_FALSE(a.isPlaying());
    EXPECT_TRUE(a.clip.empty());
    a.setClip({"engine"});
    a.play();
    a.stop();
    EXPECT_FALSE(a.isPlaying());

    // Only real starts are recorded: engine, door, horn, engine. Changing, clearing and stopping
    // add nothing, nor does the play call made without a clip.
    ASSERT_EQ(a.history().size(), 4u);
    EXPECT_EQ(a.history()[0].clip, "engine");
    EXPECT_EQ(a.history()[1].clip, "door");
    EXPECT_TRUE(a.history()[1].oneShot);
    EXPECT_EQ(a.history()[2].clip, "horn");
    EXPECT_EQ(a.history()[3].clip, "engine");
    // One-shots and clip plays are counted apart, so the two engine starts do not appear among the
    // one-shots.
    EXPECT_EQ(a.oneShotCount("door"), 1u);
    EXPECT_EQ(a.oneShotCount("engine"), 0u);
    EXPECT_EQ(a.playCount("engine"), 2u);
}

// The heard volume is volume times scale, limited to 0 to 1: 0.8 * 3 = 2.4 becomes 1, and a
// negative or NaN factor gives 0.
TEST(AudioSourceTest, HeardVolumeIsClampedAndScaled) {
    struct Case {
        float volume, scale, heard;
    };
    const Case cases[] = {{1, 1, 1},    {0.5f, 0.5f, 0.25f}, {2, 1, 1},   {-1, 1, 0},
                          {0.8f, 3, 1}, {1, -2, 0},          {NAN, 1, 0}, {1, NAN, 0}};
    Harness h;
    ASSERT_TRUE(h.load(oneObject(R"({"type": "AudioSource", "clip": "loop"})")));
    auto& a = h.comp<AudioSource>("/Thing");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " scale " << c.scale);
        a.volume = c.volume;
        a.playOneShot({"shot"}, c.scale);
        EXPECT_FLOAT_EQ(a.history().back().volume, c.heard);
        // play takes no scale, so its result matches the expected value only in the cases where
        // the scale is 1.
        if (c.scale == 1) {
            a.play();
            EXPECT_FLOAT_EQ(a.history().back().volume, c.heard);
        }
    }
}

TEST(AudioSourceTest, RecordStaysBoundedAndCountsStayExact) {
    Harness h;
    ASSERT_TRUE(h.load(oneObject(R"({"type": "AudioSource", "clip": "engine"})")));
    auto& a = h.comp<AudioSource>("/Thing");
    // An engine hum restarted every frame for a minute, with a door sound now and then.
    for (int frame = 0; frame < 3600; ++frame) {
        // Integer division gives 0 to 5, so the volume rises from 0 to 0.5 in six stages.
        a.volume = (frame / 600) * 0.1f;  // the throttle moves every ten seconds
        a.play();
        if (frame % 10 == 0) a.playOneShot({"door"});
    }
    // The door sounds keep interrupting the engine restarts, so folding repeats would still leave
    // more than 700 entries. The bound has to come from dropping old ones, while the counts below
    // still cover the full run.
    EXPECT_LE(a.history().size(), AudioSource::kHistoryLimit);
    EXPECT_EQ(a.playCount("engine"), 3600u);
    EXPECT_EQ(a.oneShotCount("door"), 360u);
    // The last door sound, then the nine restarts after it folded into one entry.
    EXPECT_EQ(a.history().back().clip, "engine");
    EXPECT_EQ(a.history().back().repeats, 9);
    EXPECT_EQ(a.history()[a.history().size() - 2].clip, "door");

    // A different clip starts a new entry, so the thousand restarts fold together without touching
    // the engine entry before them.
    a.setClip({"idle"});
    for (int i = 0; i < 1000; ++i) a.play();
    EXPECT_EQ(a.history().back().clip, "idle");
    EXPECT_EQ(a.history().back().repeats, 1000);
    EXPECT_EQ(a.history()[a.history().size() - 2].clip, "engine");
}

// ---- animation -------------------------------------------------------------------------------

TEST(AnimatorTest, PlaysNamedClipsAndKeepsParameters) {
    Harness h;
    ASSERT_TRUE(h.load(oneObject(R"({"type": "Animator", "controller": "Doors", "clips": ["Open", "Close"]})")));
    auto& an = h.comp<Animator>("/Thing");
    EXPECT_EQ(an.controller, "Doors");
    EXPECT_FALSE(an.isPlaying());

    // Starting a clip replaces the current one without a stop in between, and playedClips keeps
    // the order including repeats.
    EXPECT_TRUE(an.play("Open"));
    EXPECT_EQ(an.currentClip(), "Open");
    EXPECT_TRUE(an.play("Close"));
    EXPECT_TRUE(an.play("Open"));
    EXPECT_EQ(an.playCount("Open"), 2u);
    EXPECT_EQ(an.playCount("Close"), 1u);
    EXPECT_EQ(an.playedClips(), (std::vector<std::string>{"Open", "Close", "Open"}));

    // A clip the controller lacks is reported and changes nothing.
    EXPECT_FALSE(an.play("open"));
    EXPECT_FALSE(an.play(""));
    EXPECT_EQ(an.currentClip(), "Open");
    EXPECT_EQ(an.playedClips().size(), 3u);
    EXPECT_TRUE(h.engine().log().contains("/Thing: Animator has no clip 'open'"));

    an.stop();
    EXPECT_FALSE(an.isPlaying());
    EXPECT_EQ(an.currentClip(), "");

    // An unset parameter reads as 0, the same as one set to 0; only hasFloat tells them apart.
    EXPECT_FALSE(an.hasFloat("speed"));
    EXPECT_EQ(an.getFloat("speed"), 0);
    an.setFloat("speed", 0.15f);
    EXPECT_EQ(an.getFloat("speed"), 0.15f);
    EXPECT_TRUE(an.hasFloat("speed"));
    // NaN is stored as 0, which keeps it out of whatever later reads the parameter.
    an.setFloat("speed", NAN);
    EXPECT_EQ(an.getFloat("speed"), 0);
    // Hiding and showing the model keeps what was set.
    an.setFloat("speed", 0.15f);
    h.obj("/Thing").setActive(false);
    h.obj("/Thing").setActive(true);
    EXPECT_EQ(an.getFloat("speed"), 0.15f);
}

TEST(AnimatorTest, WithoutAClipListAnyNameMayPlayAndTheRecordIsBounded) {
    Harness h;
    ASSERT_TRUE(h.load(oneObject(R"({"type": "Animator"})")));
    auto& an = h.comp<Animator>("/Thing");
    // The list of clips is a filter only when one is authored. The names cycle through Spin0,
    // Spin1 and Spin2.
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(an.play("Spin" + std::to_string(i % 3)));
    EXPECT_EQ(an.playedClips().size(), Animator::kPlayedLimit);
    EXPECT_EQ(an.playedClips().back(), "Spin1");  // 199 % 3
    // Spin0 is played for i = 0, 3, and so on up to 198, which is 67 times. The count covers the
    // whole run and does not depend on what the bounded record still holds.
    EXPECT_EQ(an.playCount("Spin0"), 67u);
}

// ---- camera rig ------------------------------------------------------------------------------

namespace {

// Kept apart from the test fixture so that one test can build several independent scenes, each
// with its own engine.
struct CameraScene {
    // A target on a straight route north, and the rig on the camera.
    bool load(const std::string& rigFields, float targetSpeed = 0) {
        // The rig fields are raw JSON members without a leading comma; an empty string leaves the
        // rig at its defaults. The route runs along +z, so the vehicle starts at (0, 0, 100) and
        // the target point sits 2 above it.
        return h.load(R"({"objects": [
          {"name": "Route", "components": [{"type": "RoutePath", "points": [[0,0,0],[0,0,1000]]}]},
          {"name": "Bus", "components": [{"type": "PathFollower", "path": "/Route:RoutePath", "distance": 100,
                                          "speed": )" +
                      std::to_string(targetSpeed) + R"(}],
           "children": [{"name": "Point", "position": [0, 2, 0]}]},
          {"name": "Main Camera", "components": [{"type": "VehicleCamera", "target": "/Bus/Point")" +
                      (rigFields.empty() ? "" : ", " + rigFields) + R"(}]}
        ]})");
    }
    VehicleCamera& rig() { return h.comp<VehicleCamera>("/Main Camera"); }
    GameObject& cam() { return h.obj("/Main Camera"); }
    GameObject& point() { return h.obj("/Bus/Point"); }
    // Where smooth follow wants the camera: behind the target's heading, `height` above it.
    vec3 wanted(float height, float distance) {
        // Pitch is removed so that a tilted target does not raise or lower the camera, and the
        // vector is then brought back to length 1. With the target at (0, 2, 100) facing +z,
        // wanted(6, 16) is (0, 8, 84). A target facing straight up or down would leave no heading
        // to normalize.
        vec3 f = point().forward();
        f.y = 0;
        f = glm::normalize(f);
        return point().position() - f * distance + vec3(0, height, 0);
    }
    void expectLooksAtTarget() {
        // Compares directions only, so roll around the line of sight is not checked.
        expectNear(cam().forward(), glm::normalize(point().position() - cam().position()), 1e-3f);
    }
    Harness h;
};

class CameraTest : public ::testing::Test, public CameraScene {};

}  // namespace

TEST_F(CameraTest, FixedModeTakesTheTargetsPlaceEveryFrame) {
    // Height and distance are set to show that Fixed mode ignores them: the camera sits exactly on
    // the target.
    ASSERT_TRUE(load(R"("mode": "Fixed", "height": 3, "distance": 9)", 15));
    // A turned target makes the rotation check meaningful; without it, a camera that never rotated
    // could pass.
    point().setLocalRotation(eulerDegrees({10, 30, 0}));
    for (int i = 0; i < 30; ++i) {
        h.frames(1);
        // The rig runs after the target moved in this very frame.
        expectNear(cam().position(), point().position(), 1e-4f);
        // A quaternion and its negative describe the same rotation, so the dot product may be 1 or
        // -1.
        EXPECT_NEAR(std::abs(glm::dot(cam().rotation(), point().rotation())), 1, 1e-5f);
    }
    // Proves that the target really moved, since the checks above would also pass if both stood
    // still. Half a second at speed 15 adds 7.5 to the starting 100.
    EXPECT_NEAR(point().position().z, 100 + 15 * 30 * Harness::kFrame, 1e-3f);
}

TEST_F(CameraTest, SmoothFollowTrailsAtHeightAndDistance) {
    ASSERT_TRUE(load(R"("mode": "SmoothFollow", "height": 6, "distance": 16)"));
    h.frames(1);
    // snap puts the camera in its final place at once, which gives the easing checks below a known
    // start.
    rig().snap();
    expectNear(cam().position(), wanted(6, 16), 1e-3f);
    expectLooksAtTarget();

    // Driving straight on keeps it there.
    h.comp<PathFollower>("/Bus").speed = 30;
    // On a straight drive neither the heading nor the height changes, so the easing must not let
    // the camera fall behind at speed.
    h.seconds(2);
    expectNear(cam().position(), wanted(6, 16), 1e-3f);
    expectLooksAtTarget();

    // New settings (the station camera's) are eased into, not jumped to.
    rig().height = 3;
    rig().distance = 9;
    h.frames(1);
    // A jump would put the camera 3 above the target at once; still being above 3.5 after one
    // frame shows that the height is eased.
    EXPECT_GT(cam().position().y - point().position().y, 3.5f);
    h.seconds(5);
    expectNear(cam().position(), wanted(3, 9), 0.01f);
    expectLooksAtTarget();
}

TEST_F(CameraTest, TurnsAreEasedByTheDampingAtAnyFrameRate) {
    // Yaw error left a fixed time after the target turned a quarter to the east.
    auto lagAfter = [](float damping, float seconds, float dt) {
        CameraScene t;
        // EXPECT is used because the fatal ASSERT form returns without a value and cannot stand in
        // a lambda that returns one.
        EXPECT_TRUE(t.load("\"rotationDamping\": " + std::to_string(damping)));
        t.h.frames(1);
        t.rig().snap();
        // Takes the heading away from the follower, so the turn set on the next line is not undone
        // by the direction of the route.
        t.h.obj("/Bus").getComponent<PathFollower>()->alignRotation = false;
        t.h.obj("/Bus").setRotation(eulerDegrees({0, 90, 0}));
        t.h.seconds(seconds, dt);
        vec3 fromTarget = t.point().position() - t.cam().position();
        // The yaw from camera to target is 90 degrees once the camera is behind a target facing
        // east. Just after the turn it is still near 0, so the result starts at about 90 and falls
        // toward 0.
        return std::abs(glm::degrees(std::atan2(fromTarget.x, fromTarget.z)) - 90.f);
    };
    const float slow = lagAfter(1, 0.5f, 1.f / 60);
    const float quick = lagAfter(6, 0.5f, 1.f / 60);
    // The same half second is used for both: weak damping must leave a clear lag and strong
    // damping almost none, so the setting really controls the speed.
    EXPECT_GT(slow, 20);
    EXPECT_LT(quick, 5);
    EXPECT_LT(quick, slow);
    // The same motion whether frames come at 30 or 120 per second.
    EXPECT_NEAR(lagAfter(3, 0.5f, 1.f / 30), lagAfter(3, 0.5f, 1.f / 120), 0.5f);
    // Given enough time the camera must arrive, not settle at a constant offset.
    EXPECT_LT(lagAfter(3, 4, 1.f / 60), 0.01f);
}

TEST_F(CameraTest, DisabledPausedOrTargetlessRigLeavesTheCameraWhereItIs) {
    // Loads the rig with its defaults, which the later check against wanted(6, 16) also pins down.
    ASSERT_TRUE(load("", 20));
    h.frames(1);
    rig().snap();

    // Disabled: the target drives away, the camera stays.
    rig().setEnabled(false);
    // Copies of the pose, taken before the vehicle drives on for a second at speed 20.
    const vec3 here = cam().position();
    const quat facing = cam().rotation();
    h.seconds(1);
    expectNear(cam().position(), here, 0);
    EXPECT_EQ(cam().rotation(), facing);

    // Enabled again it catches up; paused it holds still.
    rig().setEnabled(true);
    h.seconds(3);
    expectNear(cam().position(), wanted(6, 16), 1e-3f);
    h.engine().setTimeScale(0);
    const vec3 paused = cam().position();
    // Gives the rig something to ease toward while paused. Without a new height, a rig that
    // ignored the pause could hold still as well.
    rig().height = 20;
    h.seconds(1);
    expectNear(cam().position(), paused, 0);
    h.engine().setTimeScale(1);

    // The target gone: nothing to follow, nothing breaks.
    h.scene().destroy(h.obj("/Bus"));
    // The position is sampled one frame after the removal, so the second that follows tests only a
    // rig that has already lost its target.
    h.frames(1);
    const vec3 last = cam().position();
    h.seconds(1);
    expectNear(cam().position(), last, 0);
}

// The values are pasted in as JSON, so the quoted ones are names and the bare ones are numbers of
// the same modes.
TEST_F(CameraTest, ModeIsAuthoredByNameOrNumber) {
    struct Case {
        const char* json;
        VehicleCamera::Mode mode;
    };
    const Case cases[] = {{"\"Fixed\"", VehicleCamera::Mode::Fixed},
                          {"\"SmoothFollow\"", VehicleCamera::Mode::SmoothFollow},
                          {"2", VehicleCamera::Mode::MouseOrbit},
                          {"0", VehicleCamera::Mode::Fixed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        CameraScene t;
        ASSERT_TRUE(t.load(std::string("\"mode\": ") + c.json +
                           R"(, "height": 2.5, "distance": 7, "heightDamping": 4, "rotationDamping": 5)"));
        EXPECT_EQ(t.rig().mode, c.mode);
        EXPECT_EQ(t.rig().height, 2.5f);
        EXPECT_EQ(t.rig().distance, 7);
        EXPECT_EQ(t.rig().heightDamping, 4);
        EXPECT_EQ(t.rig().rotationDamping, 5);
        // The authored path has to resolve to the very object in the scene, not merely to one with
        // the same name.
        EXPECT_EQ(t.rig().target.get(), &t.point());
    }
    // Covers an unknown name, the number just past MouseOrbit's 2, a negative number and a value
    // of the wrong type. They must fail the load instead of selecting some mode.
    for (const char* bad : {"\"Orbit\"", "3", "-1", "true"}) {
        SCOPED_TRACE(bad);
        CameraScene t;
        EXPECT_FALSE(t.h.engine().scenes().loadFromText(
            R"({"objects": [{"name": "C", "components": [{"type": "VehicleCamera", "mode": )" + std::string(bad) +
                "}]}]}",
            "fixture.json", 5));
        EXPECT_TRUE(t.h.engine().log().contains("VehicleCamera.mode: "));
    }
}
