#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/services/AudioDevice.h"

class Log;

// Web Audio with the desktop's small mixer: the frame's audio list mixed on the main loop, mono at
// the clips' rate, and handed to the page's AudioContext as short buffers scheduled one after
// another a little ahead. A browser starts a page's sound only in an event of the player's own,
// so the context waits, suspended, for the first touch, click or key (resume()); until then the
// mixer goes on keeping its voices and drops its samples. Without Web Audio it stays silent, said
// once in the log.
class WebAudio : public AudioDevice {
public:
    WebAudio(Log& log, ClipMaker makeClip);
    ~WebAudio() override;
    void mix(const AudioList& list, float realDt) override;
    // From inside an event the player made: starts the context.
    void resume();
    // The context's state: "running", "suspended", "closed", or "none".
    std::string state() const;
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
    bool open_ = false;
    std::map<uint64_t, Voice> loops_;
    std::vector<Voice> shots_;
    std::map<std::string, std::vector<float>> clips_;
    std::set<std::string> unknown_;
    std::vector<float> block_;
    float lastPeak_ = 0;
    size_t mixed_ = 0;
};
