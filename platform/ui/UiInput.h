#pragma once
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Input.h"

class Scene;
class Widget;
class Button;
class Slider;

// Pointer and touch events on the screen's widgets, run at the start of every frame before any
// other event: a finger that goes down on a button clicks it when it comes up over the same
// button; one that goes down on a slider drags its value until it lifts (several fingers work
// several controls at once). Touches over a widget are marked, so the world does not get them.
class UiInput {
public:
    enum class Action { Click, Drag, Release };
    struct Handled {
        Ref<Widget> widget;
        Action action = Action::Click;
    };

    void dispatch(Scene& scene, InputFrame& frame);
    // The topmost control at a screen point, as hit() finds it, from the draw-order list this
    // input keeps for the scene (rebuilt only when the scene's tree changed).
    Widget* hitTest(const Scene& scene, vec2 point, vec2 screenSize, bool* overUi = nullptr);
    // What the widgets took in the last dispatch.
    const std::vector<Handled>& handled() const { return handled_; }
    // The widget that takes a pointer at this screen point: the topmost raycast target, passed
    // up to the button or slider it belongs to; null over empty screen or a plain backdrop.
    static Widget* hit(const Scene& scene, vec2 point, vec2 screenSize, bool* overUi = nullptr);
    // The screen point of a slider's value, as a finger would drag it there.
    static vec2 sliderPoint(const Slider& slider, float value, vec2 screenSize);
    // Whether a button is being held down by a finger (drawn pressed).
    bool held(const Widget& w) const;

    // A raycast target and the sorting order of its canvas.
    struct Target {
        int order = 0;
        Widget* widget = nullptr;
    };

private:
    struct Capture {
        int finger = 0;
        Ref<Widget> widget;
        vec2 downAt{0};
    };
    std::vector<Capture> captures_;
    std::vector<Handled> handled_;
    std::vector<Target> targets_;  // back to front
    uint64_t targetsVersion_ = 0;  // the scene's tree version they were collected at
};
