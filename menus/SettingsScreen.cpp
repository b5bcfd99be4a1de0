/*
 * Shows the saved settings on a main card and a keys card, and writes each change straight to the
 * progress store through GameSettings. Buttons reach ControlsHandling by name, sliders reach
 * EffectsChanged and EngineChanged, and show and showKeys redraw from the store. Rebinding takes
 * two steps: a "Key:" button puts an action's name in awaiting_, and update then gives that action
 * the next key pressed.
 */
#include "menus/SettingsScreen.h"

#include <cmath>

#include "menus/GameSettings.h"
#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/KeyboardControls.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/MenuRecordCodecs.h"

namespace {
void say(Text* t, const std::string& s) {
    if (t) t->text = s;
}
// Rounds to the nearest whole percent: 0.456 gives 46, where a plain cast would give 45. The
// slider must not be null; both callers check it first.
int percent(const Slider* s) { return static_cast<int>(std::lround(s->value() * 100)); }
}  // namespace

void SettingsScreen::Open() { gameObject().setActive(true); }

// Each time the screen is enabled it starts on the main card with no key awaited, whatever it was
// showing before.
void SettingsScreen::onEnable() {
    awaiting_.clear();
    if (GameObject* k = keys_card.get()) k->setActive(false);
    if (GameObject* m = main_card.get()) m->setActive(true);
    show();
}

void SettingsScreen::showKeys() {
    const auto& actions = GameSettings::keyActions();
    for (size_t i = 0; i < actions.size() && i < key_texts.size(); ++i) {
        std::string shown;
        for (const std::string& k : GameSettings::keysFor(engine().store(), actions[i]))
            shown += (shown.empty() ? "" : ", ") + k;
        say(key_texts[i].get(), shown.empty() ? "(none)" : shown);
    }
    // Stays empty when no key is awaited, which clears the prompt on screen.
    std::string prompt;
    for (const auto& a : actions)
        if (awaiting_ == a.name) prompt = std::string("Press a key for ") + a.label + " (Escape keeps it)";
    say(key_prompt.get(), prompt);
}

void SettingsScreen::update(float) {
    if (awaiting_.empty()) return;
    for (Key k : engine().input().keysDown) {
        if (k != Key::Escape) GameSettings::setKey(engine().store(), awaiting_, KeyboardControls::keyName(k));
        awaiting_.clear();
        showKeys();
        // One key per wait: awaiting_ is empty by now, so going on to a second key of the same
        // frame would store it under an empty action name.
        return;
    }
}

void SettingsScreen::show() {
    const ProgressStore& store = engine().store();
    // While this is true the slider handlers return at once, so filling the sliders from the store
    // is not mistaken for the player moving them and written back.
    showing_ = true;
    if (Slider* s = effects_slider.get()) s->setValue(GameSettings::effectsVolume(store) / 100.f);
    if (Slider* s = engine_slider.get()) s->setValue(GameSettings::engineVolume(store) / 100.f);
    showing_ = false;
    say(effects_value.get(), std::to_string(GameSettings::effectsVolume(store)) + " %");
    say(engine_value.get(), std::to_string(GameSettings::engineVolume(store)) + " %");
    say(safe_lights_state.get(), GameSettings::safeLights(store) ? "On" : "Off");
    say(relaxed_clock_state.get(), GameSettings::relaxedClock(store) ? "On" : "Off");
    say(left_handed_state.get(), GameSettings::leftHanded(store) ? "On" : "Off");
}

void SettingsScreen::ControlsHandling(const std::string& name) {
    ProgressStore& store = engine().store();
    if (name == "SafeLights")
        GameSettings::setSwitch(store, GameSettings::kSafeLights, !GameSettings::safeLights(store));
    else if (name == "RelaxedClock")
        GameSettings::setSwitch(store, GameSettings::kRelaxedClock, !GameSettings::relaxedClock(store));
    else if (name == "LeftHanded")
        GameSettings::setSwitch(store, GameSettings::kLeftHanded, !GameSettings::leftHanded(store));
    else if (name == "Close") {
        gameObject().setActive(false);
        return;
    } else if (name == "Keys" || name == "KeysBack") {
        // Entering or leaving the keys card drops a pending wait; otherwise the next key pressed
        // would still be bound to the old action.
        awaiting_.clear();
        if (GameObject* m = main_card.get()) m->setActive(name == "KeysBack");
        if (GameObject* k = keys_card.get()) k->setActive(name == "Keys");
        showKeys();
        return;
    } else if (name == "ResetKeys") {
        awaiting_.clear();
        GameSettings::resetKeys(store);
        showKeys();
        return;
    } else if (name.rfind("Key:", 0) == 0) {
        // What follows the four characters of "Key:" is the action's name, in the form showKeys
        // compares with its list.
        awaiting_ = name.substr(4);
        showKeys();
        return;
    } else
        return;
    // Only the three switches get here; the other names have returned above, as they change
    // nothing that show draws.
    show();
}

void SettingsScreen::EffectsChanged() {
    Slider* s = effects_slider.get();
    if (showing_ || !s) return;
    GameSettings::setVolume(engine().store(), GameSettings::kEffectsVolume, percent(s));
    // Read back from the store rather than from the slider, so the text shows the value that was
    // kept.
    say(effects_value.get(), std::to_string(GameSettings::effectsVolume(engine().store())) + " %");
}

void SettingsScreen::EngineChanged() {
    Slider* s = engine_slider.get();
    if (showing_ || !s) return;
    GameSettings::setVolume(engine().store(), GameSettings::kEngineVolume, percent(s));
    say(engine_value.get(), std::to_string(GameSettings::engineVolume(engine().store())) + " %");
}

void SettingsScreen::bind(Registry& r) {
    r.add<SettingsScreen>("SettingsScreen")
        .field("effects_slider", &SettingsScreen::effects_slider)
        .field("engine_slider", &SettingsScreen::engine_slider)
        .field("effects_value", &SettingsScreen::effects_value)
        .field("engine_value", &SettingsScreen::engine_value)
        .field("safe_lights_state", &SettingsScreen::safe_lights_state)
        .field("relaxed_clock_state", &SettingsScreen::relaxed_clock_state)
        .field("left_handed_state", &SettingsScreen::left_handed_state)
        .field("main_card", &SettingsScreen::main_card)
        .field("keys_card", &SettingsScreen::keys_card)
        .field("key_texts", &SettingsScreen::key_texts)
        .field("key_prompt", &SettingsScreen::key_prompt)
        .method("Open", &SettingsScreen::Open)
        .method("ControlsHandling", &SettingsScreen::ControlsHandling)
        .method("EffectsChanged", &SettingsScreen::EffectsChanged)
        .method("EngineChanged", &SettingsScreen::EngineChanged);
}
