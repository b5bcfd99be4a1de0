#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What one frame sounds like, as plain data: the engine fills it from the shown scene's audio
// sources, the game may tune it, an audio device mixes it. Values are as heard: volumes 0..1,
// pitches 0.25..4. Each voice and shot belongs to a group by number, played at its group's gain
// on top of its own volume; what the groups mean is the tuner's business, not the mixer's.
struct AudioVoice {
    uint64_t source = 0;  // the same number while one source plays
    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool started = false;  // (re)started since the last list: a mixer plays it from the top
    uint8_t group = 0;
};

// A clip played once over whatever plays (clicks, chimes, announcements).
struct AudioShot {
    std::string clip;
    float volume = 1;
    float pitch = 1;
    uint8_t group = 0;
};

struct AudioList {
    std::vector<AudioVoice> voices;
    std::vector<AudioShot> shots;
    bool silent = false;  // mixed as usual, heard as nothing (the player turned sound off)
    std::vector<float> gains;  // by group; a group without one plays at 1

    float gain(uint8_t group) const { return group < gains.size() ? gains[group] : 1.f; }
    void clear() {
        voices.clear();
        shots.clear();
        silent = false;
        gains.clear();
    }
};
