/*
 * Each frame, apply works out which bindings went down or up and appends matching touches to the
 * frame. Keys and pad buttons arrive as events, while axes are levels that are compared with the
 * state kept in axisOn_. A press, step or flip becomes a touch that begins and ends in the same
 * frame. A hold begins a touch and stays in holds_ until its release, which sends the end with the
 * same finger id and point.
 */
#include "platform/ui/KeyboardControls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyBinding.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"

namespace {
// Each name's position is its enum value, so a new key needs its name at the same place. A list
// left too short would still compile and end in null pointers, which the name lookups would then
// compare with.
constexpr std::array<const char*, static_cast<size_t>(Key::Count)> kKeyNames = {
    "Up", "Down", "Left", "Right", "W", "A", "S", "D", "Tab", "Space", "C", "Escape", "Enter", "F1", "F3", "F11"};
constexpr std::array<const char*, static_cast<size_t>(PadButton::Count)> kPadNames = {"A", "B",     "X",
                                                                                      "Y", "Start", "Back"};
constexpr std::array<const char*, static_cast<size_t>(PadAxis::Count)> kAxisNames = {"LeftX", "LeftY", "LeftTrigger",
                                                                                     "RightTrigger"};

// Matching is exact, including case; an unknown name gives nullopt, not a default key.
template <class E, size_t N>
std::optional<E> named(const std::array<const char*, N>& names, const std::string& n) {
    for (size_t i = 0; i < N; ++i)
        if (n == names[i]) return static_cast<E>(i);
    return std::nullopt;
}

// A slider wins when the object has both, and the result is null when it has neither, which
// `usable` turns down.
Widget* controlOf(const KeyBinding& b) {
    if (auto* s = b.gameObject().getComponent<Slider>()) return s;
    return b.gameObject().getComponent<Button>();
}

// The next notch of a stepped slider, aimed a quarter into it so that the value the finger
// lands on reads as that notch whatever the rounding of pixels.
float notch(float value, float step) {
    // Only the sign of the step gives the direction; its size is the distance between notches.
    float size = std::abs(step);
    // A step of zero, NaN, or a whole slider or more has no notches to count, so the result is one
    // of the ends.
    if (size <= 0 || !(size < 1)) return step > 0 ? 1.f : 0.f;
    // The small addition keeps a value that rounding left just under a notch from counting as the
    // one below. From 0.5 with a step of 0.1, n is 6 and the aim is 0.625; with a step of -0.1, n
    // is 4 and the aim is 0.425.
    float n = std::floor(value / size + 1e-3f) + (step > 0 ? 1 : -1);
    return std::clamp((n + 0.25f) * size, 0.f, 1.f);
}

bool usable(const Widget* w) { return w && w->isActiveAndEnabled() && w->interactable; }

// Where a finger would reach the widget near `p`: `p` itself, or a point across the widget from
// it (sideways on a slider, so the value stays). None when other widgets cover all of those: a
// key never works whatever lies over its control.
[[gnu::cold]] std::optional<vec2> reachable(const Scene& scene, const Widget& w, vec2 p, vec2 screen) {
    const ScreenRect r = UiLayout::rectOf(w.gameObject(), screen);
    const vec2 size = r.size();
    const bool slider = dynamic_cast<const Slider*>(&w) != nullptr;
    // The longer side is taken as the direction the slider moves in, so the spare points vary only
    // across the shorter one.
    const bool alongX = size.x >= size.y;
    constexpr float kAcross[] = {0.2f, 0.8f, 0.05f, 0.95f};
    constexpr vec2 kInside[] = {{0.2f, 0.2f}, {0.8f, 0.8f}, {0.2f, 0.8f}, {0.8f, 0.2f}};
    // The hit test must return this very widget; anything else found at the point means it is
    // covered there.
    if (UiInput::hit(scene, p, screen) == &w) return p;
    for (int i = 0; i < 4; ++i) {
        // A button can be touched anywhere, so its spare points are spread over its area. A
        // horizontal slider 40 pixels high is tried at 8, 32, 2 and 38 pixels from its top, with x
        // unchanged.
        vec2 q = !slider  ? r.min + size * kInside[i]
                 : alongX ? vec2(p.x, r.min.y + size.y * kAcross[i])
                          : vec2(r.min.x + size.x * kAcross[i], p.y);
        if (UiInput::hit(scene, q, screen) == &w) return q;
    }
    return std::nullopt;
}
}  // namespace

std::optional<Key> KeyboardControls::keyNamed(const std::string& n) { return named<Key>(kKeyNames, n); }
std::optional<PadButton> KeyboardControls::padButtonNamed(const std::string& n) {
    return named<PadButton>(kPadNames, n);
}
std::optional<PadAxis> KeyboardControls::padAxisNamed(const std::string& n) { return named<PadAxis>(kAxisNames, n); }
const char* KeyboardControls::keyName(Key k) {
    auto i = static_cast<size_t>(k);
    // Key::Count or a value beyond it has no entry, so it gets a placeholder and not a read past
    // the array.
    return i < kKeyNames.size() ? kKeyNames[i] : "?";
}

// Asks only whether the control is shown and usable, not whether another widget covers it, so a
// true result does not promise that a press will land.
bool KeyboardControls::bound(Scene& scene, Key k) {
    for (KeyBinding* b : scene.findables<KeyBinding>())
        if (usable(controlOf(*b)) &&
            std::any_of(b->keys.begin(), b->keys.end(), [&](const std::string& n) { return keyNamed(n) == k; }))
            return true;
    return false;
}

int KeyboardControls::nextFinger() {
    // Ids run from 1000 to 100999 and then start again, which keeps them clear of real fingers
    // without growing for ever.
    if (finger_ >= kFirstFinger + 100000) finger_ = kFirstFinger;
    return finger_++;
}

void KeyboardControls::apply(Scene& scene, InputFrame& frame, Log& log) {
    std::vector<KeyBinding*> bindings = scene.findables<KeyBinding>();
    // Entries whose binding is gone are dropped first, because the loops below use the remaining
    // bindings without a null check.
    std::erase_if(holds_, [](const Hold& h) { return !h.binding; });
    std::erase_if(axisOn_, [](const AxisState& a) { return !a.binding; });

    // Which bindings went down and up this frame, each device's event given to the topmost
    // visible widget that binds it: in tree order, so later ones are drawn above earlier ones.
    // Sorted only on a frame that has a key or button to place (most frames have none).
    std::vector<KeyBinding*> down, up;
    bool sorted = false;
    auto topmost = [&](auto matches) -> KeyBinding* {
        if (!sorted) {
            scene.sortInTreeOrder(bindings);
            sorted = true;
        }
        // Walks from the last drawn to the first. A binding whose control is hidden or disabled is
        // passed over, so the key falls to the next one below.
        for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
            if (matches(**it) && usable(controlOf(**it))) return *it;
        return nullptr;
    };
    auto hasKey = [](const KeyBinding& b, Key k) {
        return std::any_of(b.keys.begin(), b.keys.end(), [&](const std::string& n) { return keyNamed(n) == k; });
    };
    auto hasPad = [](const KeyBinding& b, PadButton p) {
        return std::any_of(b.buttons.begin(), b.buttons.end(),
                           [&](const std::string& n) { return padButtonNamed(n) == p; });
    };
    for (Key k : frame.keysDown)
        if (KeyBinding* b = topmost([&](const KeyBinding& x) { return hasKey(x, k); })) down.push_back(b);
    for (PadButton p : frame.padDown)
        if (KeyBinding* b = topmost([&](const KeyBinding& x) { return hasPad(x, p); })) down.push_back(b);
    // Ups go to whatever holds the key, visible or not, so a hold always ends.
    for (auto& h : holds_) {
        // Releases are collected here and carried out later, since ending a hold erases it from
        // the list being walked.
        KeyBinding* b = h.binding.get();
        // Any one of the binding's keys or pad buttons coming up ends the hold, even while another
        // is still down.
        bool released = std::any_of(frame.keysUp.begin(), frame.keysUp.end(), [&](Key k) { return hasKey(*b, k); }) ||
                        std::any_of(frame.padUp.begin(), frame.padUp.end(), [&](PadButton p) { return hasPad(*b, p); });
        if (released) up.push_back(b);
    }
    // Unlike a key, an axis is not given to the topmost widget alone: each binding that names it
    // follows it with its own state.
    for (KeyBinding* b : bindings) {
        if (b->axis.empty()) continue;
        auto axis = padAxisNamed(b->axis);
        if (!axis) {
            // Logged once for each binding, as this loop runs every frame.
            if (std::find(warned_.begin(), warned_.end(), b) == warned_.end()) {
                warned_.push_back(b);
                log.error(b->gameObject().path() + ": KeyBinding names no pad axis '" + b->axis + "'");
            }
            continue;
        }
        // Only the sign of axisSign matters; after this, a push in the wanted direction is
        // positive.
        float v = frame.axes[static_cast<int>(*axis)] * (b->axisSign < 0 ? -1.f : 1.f);
        auto st =
            std::find_if(axisOn_.begin(), axisOn_.end(), [&](const AxisState& a) { return a.binding.get() == b; });
        bool was = st != axisOn_.end() && st->on;
        // Hysteresis, so a stick resting near the threshold does not chatter.
        bool on = was ? v > 0.35f : v > 0.5f;
        // Acts only on a change. A stick at 0.4 stays on if it was on and stays off if it was off.
        if (on == was) continue;
        if (st == axisOn_.end()) st = axisOn_.insert(axisOn_.end(), AxisState{b, false});
        // Stored even when the control is not usable. A control that appears while the stick is
        // already pushed therefore gets no press until the stick is let go and pushed again.
        st->on = on;
        if (on && usable(controlOf(*b)))
            down.push_back(b);
        else if (!on)
            up.push_back(b);
    }

    const vec2 screen = frame.screenSize;
    Widget* target = nullptr;
    // Works on `target`, which the loop over `down` must set before each call. When the widget is
    // covered, no touch is added and no finger id is used.
    auto tap = [&](vec2 p) {
        std::optional<vec2> at = reachable(scene, *target, p, screen);
        if (!at) return;
        int f = nextFinger();
        frame.touches.push_back({f, TouchPhase::Began, *at});
        frame.touches.push_back({f, TouchPhase::Ended, *at});
    };
    // Releases go before presses. If a hold is let go and pressed again in one frame, the old
    // finger must be gone first, or the new press would be ignored as already held.
    for (KeyBinding* b : up) {
        auto h = std::find_if(holds_.begin(), holds_.end(), [&](const Hold& x) { return x.binding.get() == b; });
        // Nothing to lift: the binding's action was a tap, its hold never began, or it is listed
        // twice.
        if (h == holds_.end()) continue;
        frame.touches.push_back({h->finger, TouchPhase::Ended, h->point});
        holds_.erase(h);
    }
    for (KeyBinding* b : down) {
        Widget* w = controlOf(*b);
        target = w;
        // Null for a button, which makes step, flip and hold do nothing there.
        auto* slider = dynamic_cast<Slider*>(w);
        switch (b->action) {
            case KeyBinding::Action::Press: tap(UiLayout::rectOf(w->gameObject(), screen).center()); break;
            case KeyBinding::Action::Step:
                if (slider) tap(UiInput::sliderPoint(*slider, notch(slider->value(), b->amount), screen));
                break;
            case KeyBinding::Action::Flip:
                // The exact middle counts as the upper half, so 0.5 flips to 0.
                if (slider) tap(UiInput::sliderPoint(*slider, slider->value() >= 0.5f ? 0.f : 1.f, screen));
                break;
            case KeyBinding::Action::Hold: {
                if (!slider) break;
                // Two of the binding's keys may go down one after the other; a second finger would
                // leave the first without its own release.
                if (std::any_of(holds_.begin(), holds_.end(), [&](const Hold& x) { return x.binding.get() == b; }))
                    break;
                std::optional<vec2> at =
                    reachable(scene, *slider, UiInput::sliderPoint(*slider, b->amount, screen), screen);
                // No hold is recorded for a covered slider, so uncovering it later does not start
                // one; the key has to be pressed again.
                if (!at) break;
                Hold h{b, nextFinger(), *at};
                frame.touches.push_back({h.finger, TouchPhase::Began, h.point});
                holds_.push_back(h);
                break;
            }
        }
    }
}
