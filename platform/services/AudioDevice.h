#pragma once
#include <cstddef>

struct AudioList;

// A device that plays the frame's audio list (platform/render/AudioList) once a frame. It knows
// no scene, setting or clip of the game: the list says what plays and how loud. The headless
// device counts what it was asked to play; the desktop one mixes it.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Called at the end of every frame with the list of the scene being shown.
    virtual void mix(const AudioList& list, float realDt) = 0;
};

class HeadlessAudio : public AudioDevice {
public:
    void mix(const AudioList& list, float realDt) override;
    size_t frames = 0;
    size_t lastAudible = 0;  // voices of the last list heard above silence
};
