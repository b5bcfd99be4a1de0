#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Slider;
class Text;

// The settings panel over the main menu: two volume sliders and three switches, each written
// to the progress store (GameSettings) the moment it changes, so it holds across launches.
// Buttons call ControlsHandling with "SafeLights", "RelaxedClock", "LeftHanded" (switch) or
// "Close"; the sliders call EffectsChanged / EngineChanged; the menu's button calls Open.
class SettingsScreen : public Component {
public:
    Ref<Slider> effects_slider;
    Ref<Slider> engine_slider;
    Ref<Text> effects_value;  // "80 %"
    Ref<Text> engine_value;
    Ref<Text> safe_lights_state;  // "On" / "Off"
    Ref<Text> relaxed_clock_state;
    Ref<Text> left_handed_state;

    void Open();
    void ControlsHandling(const std::string& name);
    void EffectsChanged();
    void EngineChanged();

    void onEnable() override;

private:
    void show();
    bool showing_ = false;  // filling the widgets from the store: their change calls write nothing
};
