#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class Scene;
class GameManager;
class VehicleControls;
class Text;
class CrossFunctionality;
class Parking;
class GameObject;

// One look at the gameplay screen, holding only what a player can see there: the lit lamp of the
// traffic-light indicator, the turn arrow, every line of text shown, the speedometer's number,
// which controls are on screen, and the crossing buses and bays inside the driving camera's view.
struct ScreenView {
    enum Lamp : int { NoLamp = -1, Red = 0, Amber = 1, Green = 2 };
    // Something in the world seen through the camera; `key` tells sightings of one thing apart
    // and is never followed back to the object.
    struct Seen {
        const void* key = nullptr;
        vec3 position{0};
        vec3 heading{0};  // the way it faces, flat
    };

    double at = 0;         // game time of the look
    int lamp = NoLamp;     // the indicator hidden, or its lit lamp
    int arrow = -1;        // the turn arrow: -1 none, 0 left, 1 right
    int speedometer = 0;   // the number it shows
    bool driving = false;  // throttle, gear and steering on screen
    bool doorOpen = false, doorClose = false;
    bool reverseGear = false;        // the gear lever's picture: pulled down
    std::vector<std::string> lines;  // hint, instruction and caption lines
    std::vector<Seen> buses;         // crossing buses in view
    std::vector<Seen> bays;          // marked bays in view
    std::vector<Seen> stopLines;     // stop lines painted on the road, in view

    // Whether any line shown contains `phrase` (case-sensitive).
    bool says(const std::string& phrase) const;
};

// Looks at the screen. It reads the widgets that are on screen, and tests world things against
// the rendered camera's view volume; a blinking arrow counts as shown between its blinks.
class ScreenReader {
public:
    ScreenView look(const Scene& scene, const GameManager& manager, const VehicleControls& controls, vec2 screenSize,
                    double now);

    // How long a blinking sign stays in mind while it is dark.
    static constexpr double kBlinkMemory = 0.7;

private:
    double arrowSeen_[2] = {-1e9, -1e9};
    bool scanned_ = false;
    std::vector<Ref<Text>> texts_;
    std::vector<Ref<CrossFunctionality>> buses_;
    std::vector<Ref<Parking>> bays_;
    std::vector<Ref<GameObject>> stopLines_;
};

// What the screen showed a reaction time ago: every change on it reaches the driver that late.
class Reaction {
public:
    explicit Reaction(double delay) : delay_(delay) {}
    void see(ScreenView view);
    // The newest look at least the delay old; null until there is one.
    const ScreenView* seen(double now) const;
    double delay() const { return delay_; }

private:
    double delay_;
    std::deque<ScreenView> views_;
};
