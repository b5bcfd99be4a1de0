#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/media/VehicleCamera.h"

class Registry;

// Chooses what the gameplay camera looks at: trailing camera, dashboard, fixed outside views
// and the fixed camera of each station stop.
class CameraControl : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<VehicleCamera> camera_view;
    Ref<GameObject> dashboard;
    std::vector<Ref<GameObject>> buses;            // follow target per bus model ("Bus" key)
    std::vector<Ref<GameObject>> parkings_points;  // station cameras in route order
    std::vector<int> parking_start_points = std::vector<int>(10, 0);
    int parking_camera_index = 0;
    Ref<GameObject> inner_view;
    Ref<GameObject> camera_angles;
    std::vector<Ref<GameObject>> bus_views;
    int index = -1;
    bool dashboard_view_on = false;

    void start() override;
    void BusCamera();
    void DashboardView();
    void BusDifferentView();
    void ParkingCamera();
    void ParkingSkip();

    static constexpr int kStationCameras = 15;

private:
    void aim(VehicleCamera::Mode mode, GameObject* target, float height, float distance);
};
