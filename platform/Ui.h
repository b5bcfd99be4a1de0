#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Registry.h"

// Screen widgets with their state; the desktop renderer draws them, headless they are just state.
// Placement on a canvas: anchors (0..1 of the parent rectangle) plus a pixel offset and size.
class Widget : public Component {
public:
    vec2 anchorMin{0.5f}, anchorMax{0.5f};  // fractions of the parent rectangle
    vec2 anchoredPosition{0};               // pixels from the anchor point
    vec2 size{100, 100};                    // pixels (added to the anchor spread)
    Color color{};
    bool interactable = true;
};

class Text : public Widget {
public:
    std::string text;
    int fontSize = 32;
};

class Image : public Widget {
public:
    Sprite sprite;
    float fillAmount = 1;  // 0..1 of the image shown; setFillAmount keeps it there
    void setFillAmount(float f);
};

class RawImage : public Widget {
public:
    std::string texture;  // a loaded picture's name or file path
};

class Button : public Widget {
public:
    std::vector<Binding> onClick;
    // A press by the player: runs the scene bindings, then code listeners. Ignored while the
    // button is hidden, disabled or not interactable.
    bool press();
    std::vector<std::function<void()>> listeners;
};

class Slider : public Widget {
public:
    std::vector<Binding> onValueChanged;
    std::vector<Binding> onRelease;  // the player lifts the finger
    std::vector<std::function<void()>> releaseListeners;

    // Authored start value; read until the value is first set.
    float initialValue = 0;

    float value() const { return set_ ? value_ : clamp01(initialValue); }
    // Set by code, clamped to 0..1 (not a number: ignored). Change bindings run when the value
    // changes, as when the player moves it.
    void setValue(float v);
    // The player drags the handle to `v`; false while hidden, disabled or not interactable.
    bool drag(float v);
    // The player lets go; same conditions as drag.
    bool release();

private:
    static float clamp01(float v) { return v > 0 ? (v < 1 ? v : 1.f) : 0.f; }
    float value_ = 0;
    bool set_ = false;  // code or the player has set it; other components may do so before awake
};
