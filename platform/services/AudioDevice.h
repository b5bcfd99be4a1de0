#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct AudioList;

// Makes the samples of a clip by its name, mono at kClipRate; false and no samples for a name it
// does not know. The game hands its sounds to a mixing device this way.
inline constexpr int kClipRate = 22050;
using ClipMaker = std::function<bool(const std::string& clip, std::vector<float>& samples)>;

// A device that plays the frame's audio list (platform/render/AudioList) once a frame. It knows
// no scene, setting or clip: the list says what plays and how loud. The headless device counts
// what it was asked to play; the desktop one mixes it.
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
    std::vector<float> lastGains;  // the last list's group gains
    float lastGain(uint8_t group) const { return group < lastGains.size() ? lastGains[group] : 1.f; }
};
