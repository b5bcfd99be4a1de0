#pragma once
#include <string>
#include <vector>

#include "platform/services/AudioDevice.h"

// The game's sounds, made in code since it ships no recordings: mono samples at kRate for a
// clip name as the scenes have it ("bus_engine", "bus_door", "horn", "crash", "station_03", ...).
// Looping clips (engine, rain, music) end where they begin, so a loop has no click. Handed to
// the sound device as EngineConfig::makeClip.
class ClipSynth {
public:
    static constexpr int kRate = kClipRate;
    // False (and no samples) for a name it does not know.
    static bool make(const std::string& name, std::vector<float>& out);
};
