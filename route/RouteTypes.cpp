#include "route/RouteTypes.h"

// Field types may be components of the other game folders, so all are visible here.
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
#include "menus/UpgradeCodec.h"
#include "platform/scene/Registry.h"
#include "promotion/PluginsInitialization.h"
#include "route/Animations.h"
#include "route/CivilianDropMove.h"
#include "route/CivilianMove.h"
#include "route/CrossFunctionality.h"
#include "route/CrossingSetting.h"
#include "route/DropPassenger.h"
#include "route/HintLine.h"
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

void registerRouteTypes(Registry& r) {
    r.add<Animations>("Animations");
    r.add<CivilianDropMove>("CivilianDropMove")
        .field("anim", &CivilianDropMove::anim)
        .field("agent", &CivilianDropMove::agent)
        .field("destination", &CivilianDropMove::destination);
    r.add<CivilianMove>("CivilianMove")
        .field("anim", &CivilianMove::anim)
        .field("agent", &CivilianMove::agent)
        .field("destination", &CivilianMove::destination)
        .field("check", &CivilianMove::check)
        .field("is_second_door", &CivilianMove::is_second_door);
    r.add<CrossFunctionality>("CrossFunctionality");
    r.add<CrossingSetting>("CrossingSetting")
        .field("reset_position", &CrossingSetting::reset_position)
        .field("buses", &CrossingSetting::buses)
        .field("count", &CrossingSetting::count);
    r.add<DropPassenger>("DropPassenger")
        .field("count", &DropPassenger::count)
        .field("manager", &DropPassenger::manager);
    r.add<Parking>("Parking")
        .field("check", &Parking::check)
        .field("manager", &Parking::manager)
        .field("next_parking", &Parking::next_parking)
        .field("passenger_manager", &Parking::passenger_manager);
    r.add<PassengerHandling>("PassengerHandling")
        .field("manager", &PassengerHandling::manager)
        .field("bus_passenger", &PassengerHandling::bus_passenger)
        .field("pick_passenger", &PassengerHandling::pick_passenger)
        .field("drop_passenger", &PassengerHandling::drop_passenger)
        .field("bus_passenger_index", &PassengerHandling::bus_passenger_index)
        .field("drop_passenger_index", &PassengerHandling::drop_passenger_index)
        .field("pick", &PassengerHandling::pick)
        .field("drop", &PassengerHandling::drop)
        .field("last_drop", &PassengerHandling::last_drop)
        .method("BusPassengerActive", &PassengerHandling::BusPassengerActive)
        .method("DropSetting", &PassengerHandling::DropSetting)
        .method("CheckLastStation", &PassengerHandling::CheckLastStation)
        .method("PickPassenger", &PassengerHandling::PickPassenger)
        .method("StationInfo", &PassengerHandling::StationInfo);
    r.add<PickPassenger>("PickPassenger")
        .field("manager", &PickPassenger::manager)
        .field("passenger_manager", &PickPassenger::passenger_manager);
    r.add<RotateParking>("RotateParking");
    r.add<SignalViolence>("SignalViolence");
    r.add<SignalsHandling>("SignalsHandling")
        .field("poles", &SignalsHandling::poles)
        .field("signals_materials", &SignalsHandling::signals_materials)
        .field("trigger_position", &SignalsHandling::trigger_position)
        .field("signalHandle", &SignalsHandling::signalHandle);
    r.add<SoundManager>("SoundManager")
        .field("background_gameplay_sound", &SoundManager::background_gameplay_sound)
        .field("audio_source", &SoundManager::audio_source)
        .field("clips", &SoundManager::clips)
        .field("station_clip", &SoundManager::station_clip)
        .field("station_start_index", &SoundManager::station_start_index)
        .field("station_index", &SoundManager::station_index)
        .field("audio_sources", &SoundManager::audio_sources)
        .field("check", &SoundManager::check)
        .field("game_over", &SoundManager::game_over)
        .method("StationSound", &SoundManager::StationSound)
        .method("SkipStation", &SoundManager::SkipStation)
        .method("PlaySound", &SoundManager::PlaySound)
        .method("PauseSound", &SoundManager::PauseSound)
        .method("ResumeSound", &SoundManager::ResumeSound)
        .method("HornSound", &SoundManager::HornSound)
        .method("RainAudio", &SoundManager::RainAudio);
    r.add<TrafficAI>("TrafficAI")
        .field("path", &TrafficAI::path)
        .field("path_forward", &TrafficAI::path_forward)
        .field("index", &TrafficAI::index);
    r.add<TrafficProblem>("TrafficProblem");
    r.add<TrafficStop>("TrafficStop");
    r.add<HintLine>("HintLine").field("lines", &HintLine::lines);
    r.add<TurnSymbol>("TurnSymbol")
        .field("turn_images", &TurnSymbol::turn_images)
        .field("slow_down_warning", &TurnSymbol::slow_down_warning)
        .field("symbol_active", &TurnSymbol::symbol_active)
        .field("index", &TurnSymbol::index)
        .field("check", &TurnSymbol::check)
        .field("c", &TurnSymbol::c);
    r.add<TutorialHandling>("TutorialHandling")
        .field("speed_up", &TutorialHandling::speed_up)
        .field("speed_down", &TutorialHandling::speed_down)
        .field("steering_notify", &TutorialHandling::steering_notify)
        .field("steering_right", &TutorialHandling::steering_right)
        .field("gear_notify", &TutorialHandling::gear_notify)
        .field("traffic_rules", &TutorialHandling::traffic_rules)
        .field("park_rules", &TutorialHandling::park_rules)
        .field("vehicle_control", &TutorialHandling::vehicle_control)
        .field("index", &TutorialHandling::index)
        .method("SteeringInteract", &TutorialHandling::SteeringInteract)
        .method("Park", &TutorialHandling::Park)
        .method("TrafficRules", &TutorialHandling::TrafficRules);
    r.add<TyresMove>("TyresMove").field("tyres", &TyresMove::tyres);
    r.add<UITrafficSignalTrigger>("UITrafficSignalTrigger")
        .field("gameManager", &UITrafficSignalTrigger::gameManager)
        .field("signalsHandling", &UITrafficSignalTrigger::signalsHandling)
        .field("poleNo", &UITrafficSignalTrigger::poleNo)
        .method("changeTrafficLight", &UITrafficSignalTrigger::changeTrafficLight);
    r.add<VehicleManager>("VehicleManager")
        .field("positions", &VehicleManager::positions)
        .field("buses", &VehicleManager::buses)
        .field("upgrade", &VehicleManager::upgrade);
    r.add<WeatherHandling>("WeatherHandling")
        .field("skybox_material", &WeatherHandling::skybox_material)
        .field("rain_particles", &WeatherHandling::rain_particles);
}
