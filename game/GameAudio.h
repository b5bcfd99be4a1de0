#pragma once
#include <cstdint>
#include <string>

class Engine;
struct AudioList;

// The game's say over each frame's sound (EngineConfig::tuneAudio): the player's sound setting
// (store key "Sound", 1 = off), the player's effects and engine volumes (menus/GameSettings) as
// the gains of the list's groups, the bus engine's hum rising with the throttle it is given as
// volume, and each station announcement shown as a line naming the stop.
void tuneGameAudio(Engine& engine, AudioList& list);

// The groups of the game's sounds, each at a volume of the player's.
namespace SoundGroup {
inline constexpr uint8_t kEffects = 0;  // doors, announcements, clicks: the effects volume
inline constexpr uint8_t kEngine = 1;   // the engine hum ("bus_engine"): the engine volume
inline constexpr uint8_t kMusic = 2;    // clips named "..._music": always at their own level
uint8_t of(const std::string& clip);
}  // namespace SoundGroup
