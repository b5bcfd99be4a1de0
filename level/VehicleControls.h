#pragma once
#include <vector>

#include "level/FailCause.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

class Registry;

class MotorController;
class TurnSymbol;
class GameManager;
class PassengerHandling;
class CameraControl;
class SoundManager;

// The player's bus: throttle steps, gear lever, steering at marked turns, and the bus events
// (doors, crash, violation, parking hint, camera button). Lives on "EventHandling".
class VehicleControls : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    // Shared driving state of the level.
    static float move_speed;    // signed, units per second along the route
    static bool brake;          // while set the bus is held
    static float slider_speed;  // raw throttle 0..1
    static bool civilian_move;  // passengers may walk

    // Found at level start.
    Ref<MotorController> motor_controller;
    Ref<GameObject> elevated_bus;
    Ref<AudioSource> audio_source;
    Ref<GameObject> fire;
    Ref<GameObject> animations;

    // Editor-set.
    std::vector<AudioClip> clips;  // 0 engine loop, 1 door
    Ref<Slider> speed;
    Ref<Slider> gear;
    Ref<Slider> steer;
    Ref<Image> speed_image_position;
    std::vector<Sprite> speed_sprites;  // per throttle step 0..10
    std::vector<Sprite> gear_sprites;   // 0 forward, 1 reverse
    Ref<Text> speed_text;
    Ref<Text> gear_text;  // beside the speedometer: "R" in reverse, "D" forward
    Ref<TurnSymbol> turn_symbol;
    Ref<GameManager> manager;
    Ref<PassengerHandling> passenger_manager;
    Ref<CameraControl> camera_view;
    Ref<SoundManager> sound_manager;
    Ref<GameObject> main_camera;
    Ref<GameObject> parking_notify;

    // Runtime.
    int gear_value = 1;  // 1 forward, -1 reverse
    float s = 0;
    bool check = false;
    bool forward_left = false;
    bool forward_right = false;
    bool back_left = false;
    bool back_right = false;
    bool is_out_of_track = false;
    bool is_crash_calling = false;
    bool tutorial_stop = false;
    int camera_view_index = 0;
    int count_bus_stop = 0;

    void start() override;
    void update(float dt) override;

    // Driving.
    void SteerUp();
    void GearUp();
    // index 0 "Forward_Left", 1 "Forward_Right", 2 "Back_Left", 3 "Back_Right".
    void turnHandling(bool value, int index);
    void Crash();

    // Events.
    void Door_open(GameObject* button);
    void Door_close(GameObject* button);
    void Stop();
    void signalViolate();
    // A rule broken, with what the failed panel names as its cause.
    void violate(FailCause cause);
    void ParkingNotify(bool value);
    void CameraViewHandling();

    // Whether the station camera and announcements skip past the next entries after the
    // stop counted `stopsBefore` (from 0) on layout `level`.
    static bool skipsAfterStop(int level, int stopsBefore);

    static constexpr float kUnitsPerStep = 3;
    static constexpr int kSpeedoPerStep = 24;
    static constexpr float kTurnSpeed = 21;

private:
    Routine crashCooldown();
    Routine resumeDrive();
    Routine gameOver();
    Routine parkingNotifyOff(unsigned showing);
    void leavePath();
    void removeMotor();
    unsigned parking_notify_shown_ = 0;
    FailCause stop_cause_ = FailCause::Obstacle;  // counts showings of the parking hint
};
