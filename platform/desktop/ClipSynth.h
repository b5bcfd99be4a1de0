#pragma once
#include <string>
#include <vector>

// The game's sounds, made in code since it ships no recordings: mono samples at kRate for a
// clip name as the scenes have it ("bus_engine", "bus_door", "horn", "crash", "station_03", ...).
// Looping clips (engine, rain, music) end where they begin, so a loop has no click.
class ClipSynth {
public:
    static constexpr int kRate = 22050;
    // False (and no samples) for a name it does not know.
    static bool make(const std::string& name, std::vector<float>& out);
};
