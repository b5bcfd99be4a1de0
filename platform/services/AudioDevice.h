#pragma once
#include <cstddef>
#include <string>

struct AudioList;

// A device that plays the frame's audio list (platform/render/AudioList) once a frame. It knows
// no scene: the list says what plays and how loud. (The player's two volumes below still pick
// clips by name here; they belong with the game's tuning of the list.) The headless device
// counts what it was asked to play; the desktop one mixes it.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Called at the end of every frame with the list of the scene being shown.
    virtual void mix(const AudioList& list, float realDt) = 0;

    // The player's volumes, 0..1, on top of each source's own: the engine hum (clip
    // "bus_engine") and every other sound but music (clips named "..._music").
    void setVolumes(float effects, float engine) {
        effects_ = effects > 0 ? (effects < 1 ? effects : 1.f) : 0.f;
        engine_ = engine > 0 ? (engine < 1 ? engine : 1.f) : 0.f;
    }
    float effectsVolume() const { return effects_; }
    float engineVolume() const { return engine_; }
    // The factor for a clip of that name.
    float volumeFor(const std::string& clip) const;

private:
    float effects_ = 1, engine_ = 1;
};

class HeadlessAudio : public AudioDevice {
public:
    void mix(const AudioList& list, float realDt) override;
    size_t frames = 0;
    size_t lastAudible = 0;  // voices of the last list heard above silence
};
