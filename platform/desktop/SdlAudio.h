#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/AudioDevice.h"

class Log;

// SDL audio with a small mixer: the frame's audio list (voices with their clip, volume, pitch,
// loop and group gain, and one-shots), mixed on the main loop and queued to the device a little ahead; a
// silent list is heard as nothing. Without a sound device it stays silent, said once in the
// log, and the game goes on.
class SdlAudio : public AudioDevice {
public:
    // Clips are made by `makeClip` the first time they play.
    SdlAudio(Log& log, ClipMaker makeClip, const char* driver = nullptr);
    ~SdlAudio() override;
    bool isOpen() const { return device_ != 0; }
    void mix(const AudioList& list, float realDt) override;

    // Loudest sample of the last block mixed (tests measure it).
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
    void render(size_t frames, bool silent);

    Log& log_;
    ClipMaker makeClip_;
    uint32_t device_ = 0;
    int rate_ = 22050;
    std::map<uint64_t, Voice> loops_;  // by the list's source number
    std::vector<Voice> shots_;
    std::map<std::string, std::vector<float>> clips_;
    std::set<std::string> unknown_;
    std::vector<float> block_;
    float lastPeak_ = 0;
    size_t mixed_ = 0;
};
