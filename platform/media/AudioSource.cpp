/*
 * Records what a sound source is asked to play and leaves the sounding to a mixer. The main clip
 * is a playing flag plus a serial that rises with each start, while one-shots wait in a queue
 * until taken. Both also pass through record, which feeds the counts and the bounded history.
 */
#include "platform/media/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include "platform/scene/Registry.h"

namespace {
// The finite test comes first because clamp would let a NaN through.
float heard(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }

size_t countOf(const std::map<std::string, size_t>& m, const std::string& name) {
    auto it = m.find(name);
    return it == m.end() ? 0 : it->second;
}
}  // namespace

uint64_t AudioSource::nextVoiceId() {
    // Only ever counts up: ids are never reused, so nothing needs resetting between runs.
    static std::atomic<uint64_t> next{1};
    // The counter is atomic, so sources built on different threads still get different ids.
    return next++;
}

void AudioSource::play() {
    if (clip.empty()) return;
    playing_ = true;
    ++serial_;
    record(clip.name, false, heard(volume));
}

void AudioSource::stop() { playing_ = false; }

void AudioSource::playOneShot(const AudioClip& c, float volumeScale) {
    if (c.empty()) return;
    // Clamped twice: a volume of 3 with a scale of 0.5 becomes 1 and then 0.5, where a single
    // clamp would give 1.
    float v = heard(heard(volume) * volumeScale);
    record(c.name, true, v);
    if (pending_.size() >= kQueueLimit) pending_.erase(pending_.begin());
    pending_.push_back({c.name, true, v, pitch, mute, false, 1});
}

void AudioSource::setClip(const AudioClip& c) {
    // Setting the same clip again must not cut off its playback.
    if (c == clip) return;
    stop();
    clip = c;
}

size_t AudioSource::playCount(const std::string& clipName) const { return countOf(plays_, clipName); }
size_t AudioSource::oneShotCount(const std::string& clipName) const { return countOf(oneShots_, clipName); }

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

// A source on a hidden object falls silent, as on any engine.
void AudioSource::onDisable() { stop(); }

void AudioSource::record(const std::string& name, bool oneShot, float vol) {
    ++(oneShot ? oneShots_ : plays_)[name];
    Played p{name, oneShot, vol, pitch, mute, !oneShot && loop, 1};
    // Only the newest entry can absorb a repeat, so a one-shot in between starts a new entry. A
    // hundred equal play calls in a row take one slot with repeats at 100.
    if (!oneShot && !history_.empty()) {
        Played& last = history_.back();
        if (!last.oneShot && last.clip == p.clip && last.volume == p.volume && last.pitch == p.pitch &&
            last.muted == p.muted && last.loop == p.loop) {
            ++last.repeats;
            return;
        }
    }
    if (history_.size() >= kHistoryLimit) history_.erase(history_.begin());
    history_.push_back(p);
}

void AudioSource::bind(Registry& r) {
    r.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("mute", &AudioSource::mute)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake);
}
