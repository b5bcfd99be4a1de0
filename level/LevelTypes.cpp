/*
 * Passes one registry to the static bind of each level component listed here, so a single call
 * enters the names by which scene files refer to these types, their fields and their methods.
 */
#include "level/LevelTypes.h"

#include "level/Autopilot.h"
#include "level/CameraControl.h"
#include "level/CameraShake.h"
#include "level/CollisionDetection.h"
#include "level/FPS.h"
#include "level/GameManager.h"
#include "level/LevelRating.h"
#include "level/MirroredControls.h"
#include "level/MotorController.h"
#include "level/TimeSystem.h"
#include "level/VehicleControls.h"

void registerLevelTypes(Registry& r) {
    Autopilot::bind(r);
    CameraControl::bind(r);
    CameraShake::bind(r);
    CollisionDetection::bind(r);
    MirroredControls::bind(r);
    FPS::bind(r);
    GameManager::bind(r);
    MotorController::bind(r);
    LevelRating::bind(r);
    TimeSystem::bind(r);
    VehicleControls::bind(r);
}
