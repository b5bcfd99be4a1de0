#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ProgressStore;

// The player's own settings, kept in the progress store like the rest of the progress. Every
// key is read with its default, so a fresh install, and a store from before a setting existed,
// play as shipped; a stored value out of range reads as the nearest allowed one.
//   "EffectsVolume"  0..100, absent 100: effects (doors, announcements, clicks)
//   "EngineVolume"   0..100, absent 100: the engine hum
//   "SafeLights"     0 or 1, absent 1: traffic lights told by shape and place as well as colour
//   "RelaxedClock"   0 or 1, absent 0: the countdown runs at half speed; such a run earns no stars
//   "LeftHanded"     0 or 1, absent 0: throttle and steering swap sides
//   "Key" + action   the keys of a driving action (keyActions below)
namespace GameSettings {
inline constexpr const char* kEffectsVolume = "EffectsVolume";
inline constexpr const char* kEngineVolume = "EngineVolume";
inline constexpr const char* kSafeLights = "SafeLights";
inline constexpr const char* kRelaxedClock = "RelaxedClock";
inline constexpr const char* kLeftHanded = "LeftHanded";

// Volumes as 0..100.
int effectsVolume(const ProgressStore& store);
int engineVolume(const ProgressStore& store);
bool safeLights(const ProgressStore& store);
bool relaxedClock(const ProgressStore& store);
bool leftHanded(const ProgressStore& store);

// Writes a volume clamped to 0..100.
void setVolume(ProgressStore& store, const char* key, int value);
void setSwitch(ProgressStore& store, const char* key, bool on);

// The driving keys the player may set, each stored as "Key" + name: key names separated by
// commas ("Up,W"), as KeyboardControls names them, or "-" for none; absent, empty or with no
// name it knows, the action keeps its own keys. The gameplay controls' KeyBindings carry the same names.
struct KeyAction {
    const char* name;   // "ThrottleUp"
    const char* label;  // "Throttle up"
    std::vector<std::string> defaults;
};
const std::vector<KeyAction>& keyActions();
std::string keyStoreKey(const std::string& action);
inline constexpr const char* kNoKey = "-";  // stored for an action whose keys all went to others
std::vector<std::string> keysFor(const ProgressStore& store, const KeyAction& action);
// Gives `action` the one key `key` and takes it from any other action that had it; false for a
// key name the game does not know, a key of the window's own (F1, F3, F11) or an action that is
// not one of keyActions().
bool setKey(ProgressStore& store, const std::string& action, const std::string& key);
// Every action back to its own keys.
void resetKeys(ProgressStore& store);
}  // namespace GameSettings
