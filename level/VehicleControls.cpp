/*
 * Drives the player's bus from the on-screen sliders and ends the level when the bus hits
 * something or breaks a rule. update turns throttle and gear into move_speed, judges the steering
 * against the turn zones that turnHandling has marked, and hands the speed to the motor. Crash
 * later consumes that verdict: a turn steered correctly passes, a missed one sends the bus off its
 * path until Stop ends the run. Door_open and Door_close hold and release the bus through the
 * shared brake flag, and the delayed steps run as routines. start has to come first, because it
 * finds the bus and resets the static state.
 */
#include "level/VehicleControls.h"

#include <cmath>
#include <string>

#include "level/CameraControl.h"
#include "level/CameraShake.h"
#include "level/GameManager.h"
#include "level/MotorController.h"
#include "menus/LevelSelection.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/media/Animator.h"
#include "platform/media/VehicleCamera.h"
#include "platform/ui/Image.h"
#include "route/PassengerHandling.h"
#include "route/SoundManager.h"
#include "route/TurnSymbol.h"
#include "platform/scene/Registry.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

// Static members outlive a scene, so a value left by one level would still be there in the next;
// start resets three of the four, and update rewrites slider_speed whenever the brake is off.
float VehicleControls::move_speed = 0;
bool VehicleControls::brake = false;
float VehicleControls::slider_speed = 0;
bool VehicleControls::civilian_move = false;

namespace {
constexpr size_t kEngineClip = 0;
constexpr size_t kDoorClip = 1;

// Does nothing without a holder or an animator, so the doors still work when there is nothing to
// animate.
void playAnimation(GameObject* holder, const char* clip) {
    if (!holder) return;
    if (Animator* a = holder->getComponentInChildren<Animator>(true)) a->play(clip);
}
}  // namespace

void VehicleControls::start() {
    // The tag search replaces whatever the scene file put in elevated_bus; the motor and the audio
    // source are replaced only when a bus is found.
    elevated_bus = scene().findWithTag("Bus");
    if (GameObject* bus = elevated_bus.get()) {
        motor_controller = bus->getComponent<MotorController>();
        audio_source = bus->getComponent<AudioSource>();
        if (!motor_controller) engine().log().error("VehicleControls: the \"Bus\" object has no MotorController");
    } else {
        engine().log().error("VehicleControls: no object tagged \"Bus\" in the scene");
    }
    fire = scene().findWithTag("Fire");
    animations = scene().findWithTag("Animations");
    // An empty list is accepted silently and a short one is only reported, because update checks
    // the index. With 8 sprites, steps 8 to 10 leave the previous picture in place.
    if (!speed_sprites.empty() && speed_sprites.size() < 11)
        engine().log().error("VehicleControls: `speed_sprites` holds " + std::to_string(speed_sprites.size()) +
                             " sprites; the speedometer shows 11 steps");

    civilian_move = false;
    move_speed = 0;
    brake = false;

    // Lever position 1 and gear_value 1 both mean forward; they are set together so that the lever
    // shows the gear in force.
    if (gear) gear->setValue(1);
    gear_value = 1;
    count_bus_stop = 0;
}

void VehicleControls::update(float dt) {
    float v = speed ? speed->value() : 0.f;

    // Speed: the throttle picks one of eleven steps; nothing eases between them.
    if (brake) {
        move_speed = 0;
    } else {
        slider_speed = v;
        s = v * 10.f;
        // The cast drops the fraction: a throttle of 0.75 gives s = 7.5 and step 7, so full speed
        // needs the slider at its very end.
        int n = static_cast<int>(s);
        if (n <= 10) {
            if (speed_image_position && static_cast<size_t>(n) < speed_sprites.size())
                speed_image_position->sprite = speed_sprites[static_cast<size_t>(n)];
            // The gear supplies the sign: step 7 gives 7 * 3 = 21 forward and -21 in reverse. The
            // rest of the class reads the direction of travel from this sign.
            move_speed = static_cast<float>(n * gear_value) * kUnitsPerStep;
            // The second factor is negated in reverse so that the readout stays positive: step 7
            // shows 168 in either gear, as 7 * 24 or -7 * -24.
            int shown = move_speed > 0 ? n * gear_value * kSpeedoPerStep : n * gear_value * -kSpeedoPerStep;
            if (speed_text) speed_text->text = std::to_string(shown);
            if (gear_text) gear_text->text = gear_value < 0 ? "R" : "D";
        }
    }

    // Engine hum while moving; reverse is louder and higher.
    if (AudioSource* src = audio_source.get()) {
        if (move_speed != 0) {
            if (kEngineClip < clips.size()) src->setClip(clips[kEngineClip]);
            if (!src->isPlaying()) src->play();
            // At throttle 0.8 the hum plays at volume 0.4 forward and 0.8 in reverse.
            if (move_speed > 0) {
                src->volume = v * 0.5f;
            } else {
                src->volume = v;
                src->pitch = 1.2f;
            }
        } else {
            src->clearClip();
        }
    }

    // Turn check: steering toward the zone's side within the turn speed takes the turn.
    float w = steer ? steer->value() : 0.5f;
    bool left = forward_left || back_left;
    bool right = forward_right || back_right;
    // The limit is inclusive and equals step 7 (21 units per second); step 8 gives 24 and is too
    // fast. Above the limit, or with the wheel exactly at 0.5, check keeps its earlier value.
    bool inSpeed = move_speed >= -kTurnSpeed && move_speed <= kTurnSpeed;
    if (left && w < 0.5f && inSpeed)
        check = true;
    else if (right && w > 0.5f && inSpeed)
        check = true;
    else if (right && w < 0.5f && inSpeed)
        check = false;
    else if (left && w > 0.5f && inSpeed)
        check = false;

    // Off the path the bus runs straight on, at twice its path speed.
    if (is_out_of_track) {
        // leavePath has destroyed the motor by now, so the bus is moved here directly. At step 5
        // it covers 2 * 15 = 30 units per second, and the throttle still has its effect.
        if (GameObject* bus = elevated_bus.get()) {
            if (move_speed > 0)
                bus->translateSelf(kForward * (2.f * move_speed * dt));
            else if (move_speed < 0)
                bus->translateSelf(-kForward * (2.f * std::abs(move_speed) * dt));
        }
    }

    // This comes last so that it overrides the speed worked out above. The slider is left alone,
    // so once the flag clears the next update takes the speed from it again.
    if (tutorial_stop) {
        if (motor_controller) motor_controller->speed = 0;
        move_speed = 0;
    } else if (motor_controller) {
        motor_controller->speed = move_speed;
    }
}

// Puts the wheel back at 0.5, the neutral value for which update changes no turn verdict.
void VehicleControls::SteerUp() {
    if (steer) steer->setValue(0.5f);
}

// Toggles the gear without reading where the lever was dragged. From a throttle of 0.3 upwards the
// gear stays as it is, which prevents a reversal at speed.
void VehicleControls::GearUp() {
    if (speed && speed->value() < 0.3f) {
        gear_value = -gear_value;
        // gear_sprites holds forward at 0 and reverse at 1, so gear_value -1 maps to picture 1.
        size_t pic = gear_value == -1 ? 1 : 0;
        Image* lever = gear ? gear->gameObject().getComponentInChildren<Image>(true) : nullptr;
        if (lever && pic < gear_sprites.size()) lever->sprite = gear_sprites[pic];
    }
    // The lever always springs back to the gear in force.
    if (gear) gear->setValue(gear_value == -1 ? 0.f : 1.f);
}

// Records entering or leaving a turn zone and passes it to the turn symbol, with side 0 for left
// and 1 for right. A zone normally counts only when its direction matches the travel; at a
// standstill, or for a zone that doesn't match, side stays -1 and nothing changes.
void VehicleControls::turnHandling(bool value, int index) {
    float m = move_speed;
    int side = -1;
    if (index == 0 && m > 0) {
        forward_left = value, side = 0;
    } else if (index == 1 && m > 0) {
        forward_right = value, side = 1;
    } else if (index == 2 && m < 0) {
        back_left = value, side = 0;
    } else if (index == 3 && m < 0) {
        back_right = value, side = 1;
    } else if (m < 0 && index == 0 && forward_left) {
        forward_left = value, side = 0;
    } else if (m < 0 && index == 1 && forward_right) {
        forward_right = value, side = 1;
    } else if (m > 0 && index == 2 && back_left) {
        back_left = value, side = 0;
    } else if (m > 0 && index == 3 && back_right) {
        back_right = value, side = 1;
    }
    if (side >= 0 && turn_symbol) turn_symbol->symbolHandling(value, side);
}

// Decides at a turn whether the bus made it. With forward_left set, speed 9 and the wheel at 0.2,
// update has set check and the bus carries on; with the wheel left centred, check stays false and
// the bus leaves the path.
void VehicleControls::Crash() {
    if (is_crash_calling) return;
    // Raised before the routine starts, so further contacts within the next 0.1 seconds are
    // ignored and one turn isn't judged twice.
    is_crash_calling = true;
    startRoutine(crashCooldown());

    if (check) {
        // The verdict is used up here, so the next turn has to be steered for again.
        check = false;
        return;
    }
    // Only a zone that matches the direction of travel can be missed, so a bus standing still
    // never leaves the path here.
    bool forwardMissed = (forward_left || forward_right) && move_speed > 0;
    bool backMissed = (back_left || back_right) && move_speed < 0;
    if (forwardMissed || backMissed) {
        leavePath();
    } else {
        check = false;
    }
}

Routine VehicleControls::crashCooldown() {
    co_await seconds(0.1);
    is_crash_calling = false;
}

void VehicleControls::leavePath() {
    // update moves the bus itself while this is set, and Stop reads it to name a missed turn as
    // the cause.
    is_out_of_track = true;
    if (manager) manager->controlActiveDeactive(false, -1);
    if (audio_source) audio_source->mute = true;
    removeMotor();
}

void VehicleControls::removeMotor() {
    // Asks the bus for its motor instead of using motor_controller, so a call when no motor is
    // left does nothing.
    GameObject* bus = elevated_bus.get();
    if (MotorController* m = bus ? bus->getComponent<MotorController>() : nullptr) scene().destroy(*m);
}

void VehicleControls::Door_open(GameObject* button) {
    if (AudioSource* src = audio_source.get()) {
        // update scales this source's volume with the throttle, so full volume is restored before
        // the door sound.
        src->volume = 1;
        if (kDoorClip < clips.size()) src->playOneShot(clips[kDoorClip]);
    }
    // The brake makes update hold move_speed at 0 even if the slider is moved while the doors are
    // open. Zeroing the slider as well keeps the bus from jumping off when Door_close releases the
    // brake.
    brake = true;
    if (speed) speed->setValue(0);
    playAnimation(animations.get(), "Open");
    if (passenger_manager) passenger_manager->DropSetting();
    if (camera_view) camera_view->ParkingCamera();
    civilian_move = true;
    if (button) button->setActive(false);
}

void VehicleControls::Door_close(GameObject* button) {
    if (AudioSource* src = audio_source.get()) {
        src->volume = 1;
        if (kDoorClip < clips.size()) src->playOneShot(clips[kDoorClip]);
    }
    brake = false;
    civilian_move = false;
    playAnimation(animations.get(), "Close");
    if (button) button->setActive(false);
    if (passenger_manager) {
        passenger_manager->CheckLastStation();
        passenger_manager->PickPassenger();
    }
    // k is the number of stops completed before this one: the first closing gives 0 and leaves the
    // counter at 1. On level 8 the first closing skips nothing, while the second and third do.
    int k = count_bus_stop++;
    if (skipsAfterStop(LevelSelection::current_level, k)) {
        if (camera_view) camera_view->ParkingSkip();
        if (sound_manager) sound_manager->SkipStation();
    }
    // Any skip above has to be made before this routine announces the next station a second later.
    startRoutine(resumeDrive());
}

Routine VehicleControls::resumeDrive() {
    co_await seconds(1);
    if (manager) {
        manager->controlActiveDeactive(true, -1);
        manager->showNextStop();
    }
    if (sound_manager) sound_manager->StationSound();
    if (camera_view) camera_view->BusCamera();
}

bool VehicleControls::skipsAfterStop(int level, int stopsBefore) {
    switch (level) {
        case 4:
        case 5:
        case 6: return stopsBefore == 0;
        case 8: return stopsBefore == 1 || stopsBefore == 2;
        case 9: return stopsBefore == 0 || stopsBefore == 2;
        default: return false;
    }
}

void VehicleControls::Stop() {
    // The cause is taken before the flag is cleared; the other way round, a missed turn would be
    // reported as an obstacle. Clearing the flag also ends the off-path movement in update.
    stop_cause_ = is_out_of_track ? FailCause::MissedTurn : FailCause::Obstacle;
    is_out_of_track = false;
    if (audio_source) audio_source->mute = true;
    if (sound_manager) sound_manager->PlaySound(3);
    GameObject* bus = elevated_bus.get();
    // After a missed turn leavePath has already removed the motor and switched the controls off,
    // so this block serves a direct hit.
    if (bus && bus->getComponent<MotorController>()) {
        if (manager) manager->controlActiveDeactive(false, -1);
        removeMotor();
    }
    if (GameObject* cam = main_camera.get()) {
        // The following rig is switched off before the shake is enabled, so the two don't both
        // steer the camera.
        if (auto* rig = cam->getComponent<VehicleCamera>()) rig->setEnabled(false);
        if (auto* shake = cam->getComponent<CameraShake>()) shake->setEnabled(true);
    }
    startRoutine(gameOver());
}

// The fire's children light up after 0.05 seconds and the fail panel follows 3 seconds later.
// stop_cause_ carries the cause across that wait, since is_out_of_track is already cleared.
Routine VehicleControls::gameOver() {
    co_await seconds(0.05);
    if (GameObject* f = fire.get())
        for (size_t i = 0; i < f->childCount(); ++i) f->child(i)->setActive(true);
    co_await seconds(3);
    if (manager) {
        manager->ActiveLevelFailCondition(0);
        manager->showFailCause(stop_cause_);
        manager->ActivePanel(2);
    }
}

void VehicleControls::signalViolate() { violate(FailCause::RedLight); }

// Unlike Stop, this shows the fail panel at once, with no fire or camera shake.
void VehicleControls::violate(FailCause cause) {
    removeMotor();
    if (manager) {
        manager->ActiveLevelFailCondition(1);
        manager->showFailCause(cause);
        manager->ActivePanel(2);
    }
}

void VehicleControls::ParkingNotify(bool value) {
    if (parking_notify) parking_notify->setActive(value);
    // Each showing gets five seconds from its own start: the hide does not re-arm itself, and an
    // older showing's wait leaves a newer one alone.
    if (value) startRoutine(parkingNotifyOff(++parking_notify_shown_));
}

Routine VehicleControls::parkingNotifyOff(unsigned showing) {
    co_await seconds(5);
    // Shown at 0 and again at 3 seconds, the first wait ends at 5 holding number 1 while the
    // counter is 2, so it does nothing; the second ends at 8 and hides the hint.
    if (showing == parking_notify_shown_) ParkingNotify(false);
}

// Steps through 0, 1, 2, 3 and back to 0. Views 2 and 3 make the same call, and the index advances
// even without a camera.
void VehicleControls::CameraViewHandling() {
    int next = camera_view_index + 1;
    if (next > 3) next = 0;
    camera_view_index = next;
    if (!camera_view) return;
    if (next == 1)
        camera_view->DashboardView();
    else if (next == 0)
        camera_view->BusCamera();
    else
        camera_view->BusDifferentView();
}

// Scene files refer to these strings, so renaming one means changing the scenes too. turnHandling,
// Crash and violate are not registered and are reached from code.
void VehicleControls::bind(Registry& r) {
    r.add<VehicleControls>("VehicleControls")
        .field("clips", &VehicleControls::clips)
        .field("speed", &VehicleControls::speed)
        .field("gear", &VehicleControls::gear)
        .field("steer", &VehicleControls::steer)
        .field("speed_image_position", &VehicleControls::speed_image_position)
        .field("speed_sprites", &VehicleControls::speed_sprites)
        .field("gear_sprites", &VehicleControls::gear_sprites)
        .field("speed_text", &VehicleControls::speed_text)
        .field("gear_text", &VehicleControls::gear_text)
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
