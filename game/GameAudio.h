#pragma once

class Engine;
struct AudioList;

// The game's say over each frame's sound (EngineConfig::tuneAudio): the player's sound setting
// (store key "Sound", 1 = off), the bus engine's hum rising with the throttle it is given as
// volume, and each station announcement shown as a line naming the stop.
void tuneGameAudio(Engine& engine, AudioList& list);
