#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What one frame sounds like, as plain data: the engine fills it from the shown scene's audio
// sources, the game may tune it, an audio device mixes it. Values are as heard: volumes 0..1,
// pitches 0.25..4.
struct AudioVoice {
    uint64_t source = 0;  // the same number while one source plays
    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool started = false;  // (re)started since the last list: a mixer plays it from the top
};

// A clip played once over whatever plays (clicks, chimes, announcements).
struct AudioShot {
    std::string clip;
    float volume = 1;
    float pitch = 1;
};

struct AudioList {
    std::vector<AudioVoice> voices;
    std::vector<AudioShot> shots;
    bool silent = false;  // mixed as usual, heard as nothing (the player turned sound off)

    void clear() {
        voices.clear();
        shots.clear();
        silent = false;
    }
};
