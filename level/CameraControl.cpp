/*
 * Points one VehicleCamera at the bus, the dashboard, an outside view or a station by setting its
 * mode, target, height and distance. start gathers the outside views, begins with the bus view and
 * picks the level's first station camera; later calls switch between them. dashboard_view_on
 * carries the player's choice across a stop: ParkingCamera hides the dashboard but leaves the
 * flag, so the next BusCamera returns to it. parking_camera_index moves on by one for each station
 * shown or skipped, so those calls must follow the route's order.
 */
#include "level/CameraControl.h"

#include <algorithm>

#include <string>

#include "menus/LevelSelection.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/services/ProgressStore.h"
#include "platform/scene/Registry.h"
#include "platform/media/VehicleCamera.h"

namespace {
constexpr float kFollowHeight = 6, kFollowDistance = 16;
constexpr float kFixedHeight = 3, kFixedDistance = 9;
}  // namespace

void CameraControl::start() {
    inner_view = scene().find("InnerView");
    camera_angles = scene().findWithTag("CameraView");
    bus_views.clear();
    if (GameObject* views = camera_angles.get())
        for (size_t i = 0; i < views->childCount(); ++i) bus_views.emplace_back(views->child(i));

    BusCamera();

    // Each level begins at its own place in the shared list of station cameras: with start points
    // {0, 4}, level 1 begins at camera 4. This replaces any parking_camera_index set by the scene
    // file.
    int level = LevelSelection::current_level;
    if (level >= 0 && static_cast<size_t>(level) < parking_start_points.size()) {
        parking_camera_index = parking_start_points[static_cast<size_t>(level)];
    } else {
        engine().log().error("CameraControl: parking_start_points has no entry for level " + std::to_string(level));
        parking_camera_index = 0;
    }
}

// Sets all four values together so that nothing lingers from the previous view. Without a camera
// it does nothing; a null target is passed on as it is.
void CameraControl::aim(VehicleCamera::Mode mode, GameObject* target, float height, float distance) {
    VehicleCamera* rig = camera_view.get();
    if (!rig) return;
    rig->mode = mode;
    rig->target = target;
    rig->height = height;
    rig->distance = distance;
}

void CameraControl::BusCamera() {
    // The dashboard wins while its flag is set. BusDifferentView clears the flag, after which this
    // method reaches the trailing camera again.
    if (dashboard_view_on) {
        DashboardView();
        return;
    }
    int bus = engine().store().getInt("Bus");
    GameObject* target = nullptr;
    if (bus >= 0 && static_cast<size_t>(bus) < buses.size()) {
        target = buses[static_cast<size_t>(bus)].get();
    } else {
        // A stored bus this scene does not know: follow the first one rather than nothing.
        engine().log().error("CameraControl: no follow target for stored bus " + std::to_string(bus));
        if (!buses.empty()) target = buses[0].get();
    }
    aim(VehicleCamera::Mode::SmoothFollow, target, kFollowHeight, kFollowDistance);
    if (dashboard) dashboard->setActive(false);
    dashboard_view_on = false;
}

void CameraControl::DashboardView() {
    aim(VehicleCamera::Mode::SmoothFollow, inner_view.get(), kFollowHeight, kFollowDistance);
    if (dashboard) dashboard->setActive(true);
    dashboard_view_on = true;
}

void CameraControl::ParkingCamera() {
    if (camera_view) camera_view->mode = VehicleCamera::Mode::Fixed;
    // The list is used round: fifteen points as authored for one city block, or one per
    // station when a scene has more stations than that.
    const int count = std::max(kStationCameras, static_cast<int>(parkings_points.size()));
    // One subtraction is enough while the index stays below twice the count: with 20 cameras, 20
    // becomes 0 and 21 becomes 1. With fewer than 15 points the count is still 15, so an index
    // past the list logs an error.
    if (parking_camera_index > count - 1) parking_camera_index -= count;
    GameObject* target = nullptr;
    if (parking_camera_index >= 0 && static_cast<size_t>(parking_camera_index) < parkings_points.size())
        target = parkings_points[static_cast<size_t>(parking_camera_index)].get();
    else
        engine().log().error("CameraControl: no station camera " + std::to_string(parking_camera_index));
    ++parking_camera_index;
    aim(VehicleCamera::Mode::Fixed, target, kFixedHeight, kFixedDistance);
    if (dashboard) dashboard->setActive(false);
}

// Uses up one station's camera without showing it, so the next station still gets its own. The
// wrap is left to ParkingCamera.
void CameraControl::ParkingSkip() { ++parking_camera_index; }

void CameraControl::BusDifferentView() {
    if (camera_view) camera_view->mode = VehicleCamera::Mode::Fixed;
    // index starts at -1, so the first call shows view 0; three views then go 0, 1, 2, 0.
    ++index;
    if (index >= static_cast<int>(bus_views.size())) index = 0;
    if (!bus_views.empty()) {
        aim(VehicleCamera::Mode::Fixed, bus_views[static_cast<size_t>(index)].get(), kFixedHeight, kFixedDistance);
    } else {
        engine().log().error("CameraControl: the \"CameraView\" object has no views");
    }
    if (dashboard) dashboard->setActive(false);
    dashboard_view_on = false;
}

void CameraControl::bind(Registry& r) {
    r.add<CameraControl>("CameraControl")
        .field("camera_view", &CameraControl::camera_view)
        .field("dashboard", &CameraControl::dashboard)
        .field("buses", &CameraControl::buses)
        .field("parkings_points", &CameraControl::parkings_points)
        .field("parking_start_points", &CameraControl::parking_start_points)
        .field("parking_camera_index", &CameraControl::parking_camera_index)
        .field("inner_view", &CameraControl::inner_view)
        .field("camera_angles", &CameraControl::camera_angles)
        .field("bus_views", &CameraControl::bus_views)
        .field("index", &CameraControl::index)
        .field("dashboard_view_on", &CameraControl::dashboard_view_on)
        .method("BusCamera", &CameraControl::BusCamera)
        .method("DashboardView", &CameraControl::DashboardView)
        .method("BusDifferentView", &CameraControl::BusDifferentView)
        .method("ParkingCamera", &CameraControl::ParkingCamera)
        .method("ParkingSkip", &CameraControl::ParkingSkip);
}
