#include "level/LevelTypes.h"

// Field types may be components of the other game folders, so all are visible here.
#include "level/Autopilot.h"
#include "level/CameraControl.h"
#include "level/CameraShake.h"
#include "level/CollisionDetection.h"
#include "level/FPS.h"
#include "level/GameManager.h"
#include "level/MotorController.h"
#include "level/TimeSystem.h"
#include "level/VehicleControls.h"
#include "menus/LevelSelection.h"
#include "menus/StringEx.h"
#include "menus/Upgrade.h"
#include "platform/scene/Registry.h"
#include "promotion/PluginsInitialization.h"
#include "route/Animations.h"
#include "route/CivilianDropMove.h"
#include "route/CivilianMove.h"
#include "route/CrossFunctionality.h"
#include "route/CrossingSetting.h"
#include "route/DropPassenger.h"
#include "route/Parking.h"
#include "route/PassengerHandling.h"
#include "route/PickPassenger.h"
#include "route/RotateParking.h"
#include "route/SignalViolence.h"
#include "route/SignalsHandling.h"
#include "route/SoundManager.h"
#include "route/TrafficAI.h"
#include "route/TrafficProblem.h"
#include "route/TrafficStop.h"
#include "route/TurnSymbol.h"
#include "route/TutorialHandling.h"
#include "route/TyresMove.h"
#include "route/UITrafficSignalTrigger.h"
#include "route/VehicleManager.h"
#include "route/WeatherHandling.h"

void registerLevelTypes(Registry& r) {
    r.add<Autopilot>("Autopilot").field("mistake", &Autopilot::mistake).field("human", &Autopilot::human);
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
    r.add<CameraShake>("CameraShake")
        .field("camTransform", &CameraShake::camTransform)
        .field("shakeDuration", &CameraShake::shakeDuration)
        .field("shakeAmount", &CameraShake::shakeAmount)
        .field("decreaseFactor", &CameraShake::decreaseFactor)
        .field("originalPos", &CameraShake::originalPos);
    r.add<CollisionDetection>("CollisionDetection")
        .field("controls", &CollisionDetection::controls)
        .field("tutorial_handling", &CollisionDetection::tutorial_handling);
    r.add<FPS>("FPS").field("fps_info", &FPS::fps_info).field("msec", &FPS::msec).field("fps", &FPS::fps);
    r.add<GameManager>("GameManager")
        .field("levels", &GameManager::levels)
        .field("trafficSignalUI", &GameManager::trafficSignalUI)
        .field("instructions", &GameManager::instructions)
        .field("help_dialogue", &GameManager::help_dialogue)
        .field("txtTotalEarnings", &GameManager::txtTotalEarnings)
        .field("doubleCash", &GameManager::doubleCash)
        .field("upgradePanel", &GameManager::upgradePanel)
        .field("signalLights", &GameManager::signalLights)
        .field("gameplay_controls", &GameManager::gameplay_controls)
        .field("gameplay_dialogues", &GameManager::gameplay_dialogues)
        .field("sound_manager", &GameManager::sound_manager)
        .method("ControlsHandling", &GameManager::ControlsHandling)
        .method("ActivePanel", &GameManager::ActivePanel)
        .method("DeactivePanel", &GameManager::DeactivePanel)
        .method("ActiveLevelFailCondition", &GameManager::ActiveLevelFailCondition)
        .method("Instructions", &GameManager::Instructions)
        .method("activatingTrafficSignalUI", &GameManager::activatingTrafficSignalUI)
        .method("activatingSignalLight", &GameManager::activatingSignalLight)
        .method("showRewardedVideo", &GameManager::showRewardedVideo)
        .method("giveReward", &GameManager::giveReward)
        .method("setTotalEarnings", &GameManager::setTotalEarnings);
    r.add<MotorController>("MotorController").base("PathFollower");
    r.add<TimeSystem>("TimeSystem")
        .field("time", &TimeSystem::time)
        .field("timer", &TimeSystem::timer)
        .field("level_complete_timer", &TimeSystem::level_complete_timer)
        .field("level_complete_timer1", &TimeSystem::level_complete_timer1)
        .field("total_time", &TimeSystem::total_time)
        .field("timeFormat", &TimeSystem::timeFormat)
        .field("check", &TimeSystem::check)
        .field("manager", &TimeSystem::manager)
        .field("level_complete_breakdown", &TimeSystem::level_complete_breakdown)
        .field("station_time", &TimeSystem::station_time)
        .field("stops", &TimeSystem::stops)
        .method("LevelCompleteTime", &TimeSystem::LevelCompleteTime);
    r.add<VehicleControls>("VehicleControls")
        .field("clips", &VehicleControls::clips)
        .field("speed", &VehicleControls::speed)
        .field("gear", &VehicleControls::gear)
        .field("steer", &VehicleControls::steer)
        .field("speed_image_position", &VehicleControls::speed_image_position)
        .field("speed_sprites", &VehicleControls::speed_sprites)
        .field("gear_sprites", &VehicleControls::gear_sprites)
        .field("speed_text", &VehicleControls::speed_text)
        .field("turn_symbol", &VehicleControls::turn_symbol)
        .field("manager", &VehicleControls::manager)
        .field("passenger_manager", &VehicleControls::passenger_manager)
        .field("camera_view", &VehicleControls::camera_view)
        .field("sound_manager", &VehicleControls::sound_manager)
        .field("main_camera", &VehicleControls::main_camera)
        .field("parking_notify", &VehicleControls::parking_notify)
        .field("motor_controller", &VehicleControls::motor_controller)
        .field("elevated_bus", &VehicleControls::elevated_bus)
        .field("audio_source", &VehicleControls::audio_source)
        .field("fire", &VehicleControls::fire)
        .field("animations", &VehicleControls::animations)
        .field("gear_value", &VehicleControls::gear_value)
        .field("s", &VehicleControls::s)
        .field("check", &VehicleControls::check)
        .field("forward_left", &VehicleControls::forward_left)
        .field("forward_right", &VehicleControls::forward_right)
        .field("back_left", &VehicleControls::back_left)
        .field("back_right", &VehicleControls::back_right)
        .field("is_out_of_track", &VehicleControls::is_out_of_track)
        .field("is_crash_calling", &VehicleControls::is_crash_calling)
        .field("tutorial_stop", &VehicleControls::tutorial_stop)
        .field("camera_view_index", &VehicleControls::camera_view_index)
        .field("count_bus_stop", &VehicleControls::count_bus_stop)
        .method("SteerUp", &VehicleControls::SteerUp)
        .method("GearUp", &VehicleControls::GearUp)
        .method("Door_open", &VehicleControls::Door_open)
        .method("Door_close", &VehicleControls::Door_close)
        .method("Stop", &VehicleControls::Stop)
        .method("signalViolate", &VehicleControls::signalViolate)
        .method("ParkingNotify", &VehicleControls::ParkingNotify)
        .method("CameraViewHandling", &VehicleControls::CameraViewHandling);
}
