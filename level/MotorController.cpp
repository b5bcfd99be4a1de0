/*
 * Copies the shared bus speed into the follower before the base update, so each step uses the
 * current speed.
 */
#include "level/MotorController.h"

#include "level/VehicleControls.h"
#include "platform/paths/PathFollower.h"
#include "platform/scene/Registry.h"

void MotorController::update(float dt) {
    speed = VehicleControls::move_speed;
    PathFollower::update(dt);
}

void MotorController::bind(Registry& r) {
    r.add<MotorController>("MotorController").base("PathFollower");
}
