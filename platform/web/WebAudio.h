#pragma once
#include <cstddef>
#include <string>

#include "platform/services/AudioDevice.h"
#include "platform/services/SoundMixer.h"

class Log;

// Web Audio with the devices' shared mixer (SoundMixer): the frame's audio list mixed on the main
// loop, mono at the clips' rate, and handed to the page's AudioContext as short buffers scheduled
// one after another a little ahead. A browser starts a page's sound only in an event of the
// player's own, so the context waits, suspended, for the first touch, click or key (resume());
// until then the mixer goes on keeping its voices and drops its samples. Without Web Audio it
// stays silent, said once in the log.
class WebAudio : public AudioDevice {
public:
    WebAudio(Log& log, ClipMaker makeClip);
    ~WebAudio() override;
    void mix(const AudioList& list, float realDt) override;
    // From inside an event the player made: starts the context.
    void resume();
    // The context's state: "running", "suspended", "closed", or "none".
    std::string state() const;
    float lastPeak() const { return mixer_.lastPeak(); }
    size_t samplesMixed() const { return mixer_.samplesMixed(); }

private:
    Log& log_;
    SoundMixer mixer_;
    bool open_ = false;
};
