#pragma once
#include <functional>
#include <string>
#include <vector>

#include <deque>
#include <map>

#include "level/ScreenReader.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Widget.h"

class Registry;

class GameManager;
class VehicleControls;
class TimeSystem;
class TutorialHandling;
class MotorController;
class SignalsHandling;
class CrossingSetting;
class Parking;
class Button;
class Slider;

// Plays the level as a player would, only through the screen's controls: throttle steps, the
// steering slider held toward marked turns, the door buttons, waiting at red lights and for
// crossing buses, the tutorial's prompts. It reads the scene to decide (what a player sees)
// and never writes game state. Used headless (--autoplay) and as the menu's attract mode.
class Autopilot : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    // A player's mistake to make on purpose: 0 none, 1 drive on into a red light, 2 steer the
    // wrong way at the first marked turn, 3 dawdle at the lowest step.
    int mistake = 0;
    // A player with human reactions: decides only from what the screen shows (ScreenReader),
    // reacts to every change on it a reaction time late, moves off at a shown traffic light only
    // on green, and never goes above the cautious step. Mistakes are the plain driver's only.
    bool human = false;

    // Where its hands go. Without any, each move is the control's own operation, posted to
    // the engine's event queue beside the fingers' events; the menu's demo puts fingers on the
    // input device instead. A release lets go of the slider after moving it there.
    struct Hands {
        virtual ~Hands() = default;
        virtual void press(Button& button) = 0;
        virtual void slide(Slider& slider, float value, bool release) = 0;
    };
    Hands* hands = nullptr;

    // Each event as one line ("stop accepted ...", "doors open", "turn taken ...", ...).
    std::function<void(const std::string&)> onLine;
    const std::vector<std::string>& lines() const { return lines_; }

    bool finished() const { return finished_; }
    bool completed() const { return completed_; }
    // "crash" (reason 0), "rule broken" (reason 1), "time ran out"; empty until failed.
    const std::string& failure() const { return failure_; }
    float timeTaken() const { return taken_; }
    int stops() const { return stops_; }

    static constexpr int kRunRedLight = 1;
    static constexpr int kMissTurn = 2;
    static constexpr int kDawdle = 3;
    static constexpr double kReactionSeconds = 0.8;
    // 168 on the speedometer, the turn speed: never faster than a turn can be taken.
    static constexpr int kCautiousStep = 7;

    void update(float dt) override;

private:
    struct Turn {
        float from, to;  // along the route, where the zone begins and ends
        bool left;
        bool wrongWay = false, done = false;
    };
    struct Light {
        float line;  // the stop line, along the route
        Ref<SignalsHandling> junction;
        int pole = 0;
        double greenSince = -1;  // when its green lamp was seen to light
        bool wasGreen = false, committed = false, waiting = false;
        double waitFrom = 0;
    };
    struct Bay {
        Ref<Parking> bay;  // empty once its stop is accepted
        float at;
    };
    struct Crossing {
        float at;          // where the crossing lane meets the route
        float across = 0;  // where the route meets the crossing, along the crossing
        vec3 origin{0}, dir{0};
        Ref<CrossingSetting> setting;
        bool committed = false, waiting = false;
        double waitFrom = 0;
    };

    bool survey();
    float along(vec3 p, float* off = nullptr) const;
    float alongFine(vec3 p, float* off = nullptr) const;
    void say(const std::string& line);
    void settle();
    void drive(float dt);
    bool lampGreen(const Light& l) const;
    bool crossingClear(const Crossing& c, float s, float speed) const;
    void setThrottle(int step);
    void setSteer(float value);
    void press(GameObject* button);
    void pullGear(float to);
    void driveHuman(const ScreenView& v, float dt);
    void track(const ScreenView& v);
    float crossingHold(float s, float speed, double now) const;

    bool surveyed_ = false, finished_ = false, completed_ = false;
    std::string failure_;
    float taken_ = 0;
    Ref<GameManager> manager_;
    Ref<VehicleControls> controls_;
    Ref<TimeSystem> clock_;
    Ref<TutorialHandling> tutorial_;
    Ref<MotorController> motor_;
    std::vector<vec3> road_;  // the route ahead, a point per unit from the depot
    float start_ = 0;
    std::vector<Turn> turns_;
    std::vector<Light> lights_;
    std::vector<Crossing> crossings_;
    std::vector<Bay> bays_;  // the chain of stops, in route order
    int throttle_ = -1;      // the step last asked for
    float steer_ = 0.5f;     // the steering last asked for
    bool pressed_ = false;
    bool atStation_ = false;
    int stops_ = 0;
    bool mistakeMade_ = false;
    int reverseTo_ = -1;  // the bay being backed into, after running past it
    std::vector<std::string> lines_;

    // The human driver's eyes, and what it keeps in mind of what it saw.
    struct Sighting {
        vec3 position{0}, velocity{0}, heading{0};
        double at = 0, since = 0;            // last seen, first seen
        bool moving = false, known = false;  // `known`: seen long enough to tell its motion
    };
    ScreenReader eyes_;
    Reaction reaction_{kReactionSeconds};
    double lastLook_ = -1;
    std::map<const void*, Sighting> sightings_;  // crossing buses, by what was seen
    float bayAt_ = -1;                           // the bay last seen ahead, along the route; -1 none
    int parkStep_ = 1;                           // the step the parking hint allows, once read; the slowest before that
    bool saidDoors_ = false;
    int lampSaid_ = -1;
    std::deque<std::pair<double, float>> placeAt_;
    std::vector<float> linesAhead_;  // painted stop lines seen ahead, along the route
    double lineWaitFrom_ = -1, crossWaitFrom_ = -1;
    bool waitForGreen_ = false;  // stood at a shown light that was not green: only green moves off
    size_t busesSaid_ = 0;
    std::map<std::string, double> hintSeen_;
    std::vector<std::string> hintsSaid_;
};
