/*
 * Loads the level scene and checks what its main camera does: which bus or station target the rig
 * follows, how the crash shake moves it, and what the frame-rate label reads. Level number, stored
 * bus and component fields are set before load(), since the start-up code reads them then. Later
 * steps call the camera methods or press controls, run frames, and read back the rig, the panels
 * and the camera's position. The rig and the shake sit on the same object, so a test of one has to
 * hold the other still.
 */
#include "level/CameraControl.h"

#include "level/CameraShake.h"
#include "level/FPS.h"
#include "platform/media/VehicleCamera.h"
#include "platform/ui/Text.h"
#include "tests/level/LevelScene.h"

namespace {

class Cameras : public LevelTest {
protected:
    VehicleCamera& rig() { return h.comp<VehicleCamera>("/Main Camera"); }
};

TEST_F(Cameras, StartFollowsTheChosenBusFromTheLevelsFirstStationCamera) {
    LevelSelection::current_level = 3;
    // Entry 3 alone is non-zero, so the index 7 expected below can only come from the entry for
    // current_level 3.
    fields("Main Camera", "CameraControl")["parking_start_points"] = {0, 0, 0, 7, 0, 0, 0, 0, 0, 0};
    store().setInt("Bus", 1);
    load();
    EXPECT_EQ(rig().mode, VehicleCamera::Mode::SmoothFollow);
    EXPECT_EQ(rig().target.get(), &h.obj("/Bus/Follow2"));
    EXPECT_EQ(cams().parking_camera_index, 7);
    EXPECT_EQ(cams().bus_views.size(), 3u);
    EXPECT_EQ(cams().inner_view.get(), &h.obj("/Bus/InnerView"));
    cams().ParkingCamera();
    EXPECT_EQ(rig().target.get(), &h.obj("/StationCameras/P7"));
    EXPECT_FLOAT_EQ(rig().height, 3);
    EXPECT_FLOAT_EQ(rig().distance, 9);
}

TEST_F(Cameras, UnknownStoredBusFallsBackToTheFirst) {
    store().setInt("Bus", 9);
    load();
    EXPECT_EQ(rig().target.get(), &h.obj("/Bus/Follow"));
    EXPECT_TRUE(h.engine().log().contains("CameraControl: no follow target for stored bus 9"));
}

// ParkingCamera wraps an index equal to the list's length to 0, shows that camera, then steps on:
// 15 shows P0 and leaves 1.
TEST_F(Cameras, StationCameraIndexWrapsAfterFifteen) {
    load();
    cams().parking_camera_index = 15;
    cams().ParkingCamera();
    EXPECT_EQ(rig().mode, VehicleCamera::Mode::Fixed);
    EXPECT_EQ(rig().target.get(), &h.obj("/StationCameras/P0"));
    EXPECT_EQ(cams().parking_camera_index, 1);
    cams().parking_camera_index = 14;
    cams().ParkingCamera();
    EXPECT_EQ(rig().target.get(), &h.obj("/StationCameras/P14"));
    // The index is 15 after P14 was shown; ParkingSkip raises it to 16 without wrapping.
    cams().ParkingSkip();
    EXPECT_EQ(cams().parking_camera_index, 16);

    // A city with more stations than fifteen lists one camera each and goes round the whole list.
    for (int i = 0; i < 5; ++i) cams().parkings_points.push_back(&h.obj("/StationCameras/P" + std::to_string(i)));
    // The added entries 15 to 19 repeat P0 to P4, so 17 shows P2, and the wrap now comes at 20.
    cams().parking_camera_index = 17;
    cams().ParkingCamera();
    EXPECT_EQ(rig().target.get(), &h.obj("/StationCameras/P2"));
    cams().parking_camera_index = 20;
    cams().ParkingCamera();
    EXPECT_EQ(rig().target.get(), &h.obj("/StationCameras/P0"));
    EXPECT_EQ(cams().parking_camera_index, 1);
}

TEST_F(Cameras, DashboardViewReturnsAfterAStationStop) {
    load();
    h.press("/Canvas/Controls/Top/Camera");
    ASSERT_TRUE(cams().dashboard_view_on);
    VehicleControls::brake = true;
    vc().Door_open(nullptr);
    EXPECT_FALSE(shown("/Canvas/Dashboard"));
    // The flag outlives the hidden dashboard, so the player's choice is still known when the doors
    // close.
    EXPECT_TRUE(cams().dashboard_view_on);
    vc().Door_close(nullptr);
    h.seconds(1.05);
    EXPECT_EQ(rig().target.get(), &h.obj("/Bus/InnerView"));
    EXPECT_TRUE(shown("/Canvas/Dashboard"));
}

// Starts the crash shake on the main camera with the rig held; returns the rest position.
vec3 startShake(Harness& h, VehicleCamera& rig) {
    // An enabled rig would move the same camera, and the offset from rest would no longer be the
    // shake's alone.
    rig.setEnabled(false);
    vec3 rest = h.obj("/Main Camera").localPosition();
    h.comp<CameraShake>("/Main Camera").setEnabled(true);
    return rest;
}

TEST_F(Cameras, ShakeEndsAtTheRestPosition) {
    load();
    CameraShake& shake = h.comp<CameraShake>("/Main Camera");
    GameObject& cam = h.obj("/Main Camera");
    vec3 rest = startShake(h, rig());
    // No frame has run yet, so the rest position is taken at the moment the shake is enabled.
    EXPECT_EQ(shake.originalPos, rest);
    bool moved = false;
    for (int i = 0; i < 100; ++i) {  // 1.67 s
        h.frames(1);
        float off = glm::length(cam.localPosition() - rest);
        EXPECT_LE(off, 0.7f + 1e-4f);
        moved = moved || off > 0;
    }
    // Without this, a camera that never moved would pass the distance limit above.
    EXPECT_TRUE(moved);
    EXPECT_GT(shake.shakeDuration, 0);
    // About 2.07 s in total: the shake is still running at 1.67 s and must be over by now.
    h.seconds(0.4);
    EXPECT_FLOAT_EQ(shake.shakeDuration, 0);
    EXPECT_EQ(cam.localPosition(), rest);
}

TEST_F(Cameras, ShakeHoldsStillWhileTheGameIsFrozen) {
    load();
    CameraShake& shake = h.comp<CameraShake>("/Main Camera");
    GameObject& cam = h.obj("/Main Camera");
    vec3 rest = startShake(h, rig());
    h.seconds(0.5);
    h.engine().setTimeScale(0);  // as the pause and result panels do
    // One frame passes at zero scale before the sample, so both readings compared come from frozen
    // time.
    h.frames(1);
    vec3 held = cam.localPosition();
    float left = shake.shakeDuration;
    h.frames(30);
    EXPECT_EQ(cam.localPosition(), held);
    EXPECT_FLOAT_EQ(shake.shakeDuration, left);
    h.engine().setTimeScale(1);
    h.seconds(left + 0.1);
    EXPECT_FLOAT_EQ(shake.shakeDuration, 0);
    EXPECT_EQ(cam.localPosition(), rest);
}

TEST_F(Cameras, FrameRateLabel) {
    load();
    GameObject& o = h.scene().createObject("Fps");
    auto& label = o.addComponent<Text>();
    auto& fps = o.addComponent<FPS>();
    fps.fps_info = &label;
    h.frames(2, 0.05f);
    EXPECT_EQ(label.text, "50.0 ms (20 fps)");
    // A single frame replaces the reading, with no averaging over the earlier 50 ms frames: 1/60 s
    // is 16.7 ms.
    h.frames(1, 1.f / 60.f);
    EXPECT_EQ(label.text, "16.7 ms (60 fps)");
    h.engine().setTimeScale(0);
    h.frames(1);
    EXPECT_EQ(label.text, "16.7 ms (60 fps)") << "a frozen frame keeps the last reading";
    // A diagnostic: on screen only after F3, and gone again with the next F3.
    EXPECT_FALSE(label.enabled());
    h.engine().setTimeScale(1);
    for (bool shown : {true, false}) {
        h.input().keyDown(Key::F3);
        h.frames(1);
        // The key is released for a frame so that the second round counts as a new press.
        h.input().keyUp(Key::F3);
        h.frames(1);
        EXPECT_EQ(label.enabled(), shown);
    }
}

}  // namespace
