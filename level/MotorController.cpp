/*
 * Overwrites the speed before the base step, so values set elsewhere never outlast an update.
 */
#include "level/MotorController.h"

#include "level/VehicleControls.h"
#include "platform/paths/PathFollower.h"

void MotorController::update(float dt) {
    speed = VehicleControls::move_speed;
    PathFollower::update(dt);
}
