#include "level/MotorController.h"

#include "level/VehicleControls.h"
#include "platform/Registry.h"

void MotorController::update(float dt) {
    speed = VehicleControls::move_speed;
    PathFollower::update(dt);
}

namespace {
const Registrar reg([](Registry& r) { r.add<MotorController>("MotorController").base("PathFollower"); });
}
