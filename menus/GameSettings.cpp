/*
 * Reads and writes the player's settings in the progress store, repairing bad values on reading
 * instead of trusting them. Volumes and switches go through one small reader each. Driving keys
 * are stored as text per action: keysFor turns that text into a list or falls back to the action's
 * defaults, and setKey goes through keysFor to find who else holds a key before handing it over.
 */
#include "menus/GameSettings.h"

#include <algorithm>
#include <sstream>

#include "platform/services/ProgressStore.h"
#include "platform/ui/KeyboardControls.h"

namespace GameSettings {
namespace {
// An absent key reads as 100; a stored 130 reads as 100 and a stored -5 as 0.
int volume(const ProgressStore& store, const char* key) { return std::clamp<int32_t>(store.getInt(key, 100), 0, 100); }
// Anything but 0 and 1 in the store (a damaged value) reads as the default.
bool flag(const ProgressStore& store, const char* key, bool def) {
    // A stored 7 counts as damaged: it gives true for kSafeLights and false for kRelaxedClock.
    const int32_t v = store.getInt(key, def ? 1 : 0);
    return v == 0 || v == 1 ? v == 1 : def;
}
}  // namespace

int effectsVolume(const ProgressStore& store) { return volume(store, kEffectsVolume); }
int engineVolume(const ProgressStore& store) { return volume(store, kEngineVolume); }
bool safeLights(const ProgressStore& store) { return flag(store, kSafeLights, true); }
bool relaxedClock(const ProgressStore& store) { return flag(store, kRelaxedClock, false); }
bool leftHanded(const ProgressStore& store) { return flag(store, kLeftHanded, false); }

void setVolume(ProgressStore& store, const char* key, int value) { store.setInt(key, std::clamp(value, 0, 100)); }
void setSwitch(ProgressStore& store, const char* key, bool on) { store.setInt(key, on ? 1 : 0); }

// No key stands under two actions here, and setKey preserves that by taking a key from its former
// holder.
const std::vector<KeyAction>& keyActions() {
    static const std::vector<KeyAction> kActions = {
        {"ThrottleUp", "Throttle up", {"Up", "W"}},   {"ThrottleDown", "Throttle down", {"Down", "S"}},
        {"SteerLeft", "Steer left", {"Left", "A"}},   {"SteerRight", "Steer right", {"Right", "D"}},
        {"Gear", "Gear lever", {"Tab"}},              {"Doors", "Doors", {"Space"}},
        {"Camera", "Camera view", {"C"}},             {"Pause", "Pause", {"Escape"}},
    };
    return kActions;
}

std::string keyStoreKey(const std::string& action) { return "Key" + action; }

namespace {
// Drops names KeyboardControls does not know and repeats, keeping the order: "Up,Up,W" becomes Up,
// W.
std::vector<std::string> knownKeys(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string name;
    while (std::getline(in, name, ','))
        if (KeyboardControls::keyNamed(name) && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    return out;
}
std::string joined(const std::vector<std::string>& keys) {
    std::string s;
    for (const std::string& k : keys) s += (s.empty() ? "" : ",") + k;
    return s;
}
}  // namespace

std::vector<std::string> keysFor(const ProgressStore& store, const KeyAction& action) {
    const std::string text = store.getString(keyStoreKey(action.name));
    // Tested before parsing, since a list without known names would otherwise bring the defaults
    // back.
    if (text == kNoKey) return {};
    std::vector<std::string> keys = knownKeys(text);
    return keys.empty() ? action.defaults : keys;
}

// Both refusals come before the first write, so a false result leaves the stored keys unchanged.
bool setKey(ProgressStore& store, const std::string& action, const std::string& key) {
    // F1, F3 and F11 belong to the window (help, frame times, full screen).
    if (!KeyboardControls::keyNamed(key) || key == "F1" || key == "F3" || key == "F11") return false;
    const auto& all = keyActions();
    if (std::none_of(all.begin(), all.end(), [&](const KeyAction& a) { return action == a.name; })) return false;
    for (const KeyAction& a : all) {
        if (action == a.name) continue;
        std::vector<std::string> keys = keysFor(store, a);
        // Actions that did not hold the key are not written and stay on their defaults if they had
        // them. Giving "Up" to "Doors" stores "W" for "ThrottleUp"; giving it "W" next leaves
        // "ThrottleUp" with kNoKey.
        if (std::erase(keys, key) == 0) continue;
        // An action left with no key is stored as such, so it does not fall back onto its own
        // keys, the one just taken among them.
        store.setString(keyStoreKey(a.name), keys.empty() ? kNoKey : joined(keys));
    }
    store.setString(keyStoreKey(action), key);
    return true;
}

// Covers all actions, because one setKey call may have changed several.
void resetKeys(ProgressStore& store) {
    for (const KeyAction& a : keyActions()) store.setString(keyStoreKey(a.name), "");
}
}  // namespace GameSettings
