#pragma once
#include <cstdint>

#include "platform/services/AudioDevice.h"
#include "platform/services/SoundMixer.h"

class Log;

// SDL audio: the frame's audio list mixed on the main loop (SoundMixer) and queued to the device a
// little ahead; a silent list is heard as nothing. Without a sound device it stays silent, said once in the
// log, and the game goes on.
class SdlAudio : public AudioDevice {
public:
    // Clips are made by `makeClip` the first time they play.
    SdlAudio(Log& log, ClipMaker makeClip, const char* driver = nullptr);
    ~SdlAudio() override;
    bool isOpen() const { return device_ != 0; }
    void mix(const AudioList& list, float realDt) override;

    // Loudest sample of the last block mixed (tests measure it).
    float lastPeak() const { return mixer_.lastPeak(); }
    size_t samplesMixed() const { return mixer_.samplesMixed(); }

private:
    Log& log_;
    SoundMixer mixer_;
    uint32_t device_ = 0;
    int rate_ = kClipRate;
};
