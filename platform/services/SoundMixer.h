#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/services/AudioDevice.h"

class Log;

// The small mixer the sound devices share: the frame's audio list (voices with their clip, volume,
// pitch, loop and group gain, and one-shots) mixed to mono blocks, soft-limited. Clips are made by
// `makeClip` the first time they play; a clip it does not know is said once in the log and stays
// silent. The device decides when a block is needed and where it goes.
class SoundMixer {
public:
    SoundMixer(Log& log, ClipMaker makeClip);
    // The frame's list: its one-shots start, its voices are what plays now (a voice already
    // playing keeps its place in its clip unless the list says it started again).
    void take(const AudioList& list);
    // A device without sound: the one-shots are dropped instead of piling up.
    void dropShots() { shots_.clear(); }
    // Mixes the next `frames` samples for a device playing at `rate`; `silent` gives zeros while
    // the voices still move on.
    const std::vector<float>& render(size_t frames, int rate, bool silent);

    // Loudest sample of the last block mixed, and samples mixed so far (tests measure them).
    float lastPeak() const { return lastPeak_; }
    size_t samplesMixed() const { return mixed_; }

private:
    struct Voice {
        std::string clip;
        double pos = 0;
        float volume = 1, pitch = 1;
        bool loop = false;
    };
    const std::vector<float>* clip(const std::string& name);

    Log& log_;
    ClipMaker makeClip_;
    std::map<uint64_t, Voice> loops_;  // by the list's source number
    std::vector<Voice> shots_;
    std::map<std::string, std::vector<float>> clips_;
    std::set<std::string> unknown_;
    std::vector<float> block_;
    float lastPeak_ = 0;
    size_t mixed_ = 0;
};
