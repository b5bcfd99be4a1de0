#pragma once
#include <string>
#include <vector>

class Scene;

// A device that plays the scene's active audio sources once a frame. The headless device
// records what it was asked to play; the desktop one mixes it.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Called at the end of every frame with the scene being shown (sources, one-shots).
    virtual void mix(Scene& scene, float realDt) = 0;
};

class HeadlessAudio : public AudioDevice {
public:
    void mix(Scene& scene, float realDt) override;
    size_t frames = 0;
    size_t lastAudible = 0;  // playing, unmuted sources of the last frame
};
