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
struct Life;

// SDL audio with a small mixer: every playing source of the shown scene (clip, volume, pitch,
// loop, mute) and the one-shots the sources queued, mixed on the main loop and queued to the
// device a little ahead. Honours the player's sound setting (store key "Sound", 1 = off).
// Without a sound device it stays silent, said once in the log, and the game goes on.
class SdlAudio : public AudioDevice {
public:
    explicit SdlAudio(Log& log, const char* driver = nullptr);
    ~SdlAudio() override;
    bool isOpen() const { return device_ != 0; }
    void mix(Scene& scene, float realDt) override;

    // Loudest sample of the last block mixed (tests measure it).
    float lastPeak() const { return lastPeak_; }
    size_t samplesMixed() const { return mixed_; }
    // Clip names started since the last call (the station toast reads them).
    std::vector<std::string> takeStarted() { return std::exchange(started_, {}); }

private:
    struct Voice {
        std::string clip;
        double pos = 0;
        float volume = 1, pitch = 1;
        bool loop = false;
        uint32_t serial = 0;
    };
    const std::vector<float>* clip(const std::string& name);
    void render(size_t frames, bool silent);

    Log& log_;
    uint32_t device_ = 0;
    int rate_ = 22050;
    std::map<const Life*, std::pair<std::weak_ptr<Life>, Voice>> loops_;
    std::vector<Voice> shots_;
    std::map<std::string, std::vector<float>> clips_;
    std::set<std::string> unknown_;
    std::vector<float> block_;
    std::vector<std::string> started_;
    float lastPeak_ = 0;
    size_t mixed_ = 0;
};
