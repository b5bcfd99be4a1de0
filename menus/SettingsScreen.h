#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Registry;

class GameObject;
class Slider;
class Text;

// The settings panel over the main menu: two volume sliders and three switches, each written
// to the progress store (GameSettings) the moment it changes, so it holds across launches.
// Buttons call ControlsHandling with "SafeLights", "RelaxedClock", "LeftHanded" (switch) or
// "Close"; the sliders call EffectsChanged / EngineChanged; the menu's button calls Open. The
// driving keys are shown and set on a card of their own.
class SettingsScreen : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<Slider> effects_slider;
    Ref<Slider> engine_slider;
    Ref<Text> effects_value;  // "80 %"
    Ref<Text> engine_value;
    Ref<Text> safe_lights_state;  // "On" / "Off"
    Ref<Text> relaxed_clock_state;
    Ref<Text> left_handed_state;
    // The keys card: one text per driving action (GameSettings::keyActions order) with its keys,
    // a prompt line while a key is awaited. "Keys" shows it, "KeysBack" returns, "Key:<action>"
    // waits for the next key pressed (Escape keeps the old ones), "ResetKeys" restores them all.
    Ref<GameObject> main_card;
    Ref<GameObject> keys_card;
    std::vector<Ref<Text>> key_texts;
    Ref<Text> key_prompt;

    void Open();
    void ControlsHandling(const std::string& name);
    void EffectsChanged();
    void EngineChanged();

    void onEnable() override;
    void update(float dt) override;
    // The action whose key is awaited; empty when none.
    const std::string& awaiting() const { return awaiting_; }

private:
    void show();
    void showKeys();
    std::string awaiting_;
    bool showing_ = false;  // filling the widgets from the store: their change calls write nothing
};
