#pragma once
#include <cstdint>

class Engine;
class ProgressStore;

// The player's own settings, kept in the progress store like the rest of the progress. Every
// key is read with its default, so a fresh install, and a store from before a setting existed,
// play as shipped; a stored value out of range reads as the nearest allowed one.
//   "EffectsVolume"  0..100, absent 100: effects (doors, announcements, clicks)
//   "EngineVolume"   0..100, absent 100: the engine hum
//   "SafeLights"     0 or 1, absent 1: traffic lights told by shape and place as well as colour
//   "RelaxedClock"   0 or 1, absent 0: the countdown runs at half speed; such a run earns no stars
//   "LeftHanded"     0 or 1, absent 0: throttle and steering swap sides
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
// Hands the stored volumes to the engine's sound device (none headless: nothing to do).
void applyVolumes(Engine& engine);
}  // namespace GameSettings
