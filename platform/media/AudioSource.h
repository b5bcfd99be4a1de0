#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"

class Registry;

// A sound source on an object. The desktop mixer plays what it says; headless, it keeps its
// state and a bounded record of what it played, which is what tests look at. Headless there
// are no clip lengths, so a clip started with play() counts as playing until stopped.
class AudioSource : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    AudioClip clip;
    float volume = 1;  // 0..1; values outside are heard clamped
    float pitch = 1;
    bool mute = false;  // still plays (and is recorded), silently
    bool loop = false;
    bool playOnAwake = false;  // starts `clip` each time the source is activated

    struct Played {
        std::string clip;
        bool oneShot = false;
        float volume = 1;  // as heard: clamped, one-shots scaled
        float pitch = 1;
        bool muted = false;
        bool loop = false;
        int repeats = 1;  // the same play() asked again in a row (a per-frame engine hum)
    };

    void play();  // (re)starts `clip` from its beginning; nothing without a clip
    void stop();
    // Plays a clip over whatever is playing, without touching `clip`; nothing for an empty clip.
    void playOneShot(const AudioClip& c, float volumeScale = 1);
    bool isPlaying() const { return playing_ && !clip.empty(); }
    void setClip(const AudioClip& c);  // a new clip stops the old one
    void clearClip() { setClip({}); }

    // One-shots not yet taken by the audio device, oldest first; the device drains them once
    // a frame. Without a device the queue keeps only the latest kQueueLimit.
    std::vector<Played> takeOneShots() { return std::exchange(pending_, {}); }
    size_t pendingOneShots() const { return pending_.size(); }
    // Changes each time play() (re)starts the clip, so a mixer knows to start it from the top.
    uint32_t playSerial() const { return serial_; }
    // A number no other source of this run has, for a mixer to follow this one's voice by.
    uint64_t voiceId() const { return voiceId_; }

    // The most recent plays, oldest first, at most kHistoryLimit entries.
    const std::vector<Played>& history() const { return history_; }
    // Counted over the source's whole life, repeats included.
    size_t playCount(const std::string& clipName) const;
    size_t oneShotCount(const std::string& clipName) const;

    void onEnable() override;
    void onDisable() override;

    static constexpr size_t kHistoryLimit = 256;
    static constexpr size_t kQueueLimit = 32;

private:
    void record(const std::string& name, bool oneShot, float vol);
    bool playing_ = false;
    std::vector<Played> history_;
    std::vector<Played> pending_;
    uint32_t serial_ = 0;
    uint64_t voiceId_ = nextVoiceId();
    static uint64_t nextVoiceId();
    std::map<std::string, size_t> plays_, oneShots_;
};
