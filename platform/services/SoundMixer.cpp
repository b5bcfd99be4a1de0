/*
 * Mixes one-shots and per-source voices into a single channel of float samples. take() queues the
 * list's shots and replaces the set of voices; render() then advances every position and fills
 * block_, whose contents the next render() overwrites. Clips are made on first use and cached by
 * name.
 */
#include "platform/services/SoundMixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Log.h"
#include "platform/render/AudioList.h"

SoundMixer::SoundMixer(Log& log, ClipMaker makeClip) : log_(log), makeClip_(std::move(makeClip)) {}

const std::vector<float>* SoundMixer::clip(const std::string& name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second.empty() ? nullptr : &it->second;
    std::vector<float> samples;
    if (!(makeClip_ && makeClip_(name, samples)) && unknown_.insert(name).second)
        log_.info("Audio: no sound for clip '" + name + "'");
    // A failed clip is cached as empty, so the maker is not asked again.
    std::vector<float>& stored = clips_[name] = std::move(samples);
    return stored.empty() ? nullptr : &stored;
}

void SoundMixer::take(const AudioList& list) {
    // A shot keeps the gain of this moment, while voices get theirs anew at each take().
    for (const AudioShot& shot : list.shots)
        shots_.push_back({shot.clip, 0, shot.volume * list.gain(shot.group), shot.pitch, false});
    std::map<uint64_t, Voice> playing;
    for (const AudioVoice& lv : list.voices) {
        auto it = loops_.find(lv.source);
        // A known source keeps its position unless it was started again; sources absent from the
        // list drop out at the swap.
        Voice v = it == loops_.end() || lv.started ? Voice{lv.clip, 0, 1, 1, lv.loop} : it->second;
        v.volume = lv.volume * list.gain(lv.group);
        v.pitch = lv.pitch;
        v.loop = lv.loop;
        playing.emplace(lv.source, std::move(v));
    }
    loops_.swap(playing);
}

const std::vector<float>& SoundMixer::render(size_t frames, int rate, bool silent) {
    block_.assign(frames, 0.f);
    const double step = static_cast<double>(kClipRate) / rate;
    auto play = [&](Voice& v) {
        const std::vector<float>* c = clip(v.clip);
        if (!c) return false;
        const double len = static_cast<double>(c->size());
        for (size_t i = 0; i < frames; ++i) {
            if (v.pos >= len) {
                if (!v.loop) return false;
                // Keeps the overshoot so the loop stays in time: position 10.5 in a 10-sample clip
                // becomes 0.5.
                v.pos = std::fmod(v.pos, len);
            }
            auto k = static_cast<size_t>(v.pos);
            double f = v.pos - k;
            // Position 2.25 blends 75% of sample 2 with 25% of sample 3; the last sample blends
            // into the first when looping, else into itself.
            float a = (*c)[k], b = (*c)[k + 1 < c->size() ? k + 1 : (v.loop ? 0 : k)];
            block_[i] += static_cast<float>(a + (b - a) * f) * v.volume;
            v.pos += step * v.pitch;
        }
        return true;
    };
    for (auto& [key, v] : loops_) play(v);
    std::erase_if(shots_, [&](Voice& v) { return !play(v); });
    float peak = 0;
    for (float& s : block_) {
        // Silence is applied after mixing, so positions still advance.
        s = silent ? 0.f : std::tanh(s * 0.8f);  // soft limit instead of wrapping
        peak = std::max(peak, std::abs(s));
    }
    lastPeak_ = peak;
    mixed_ += frames;
    return block_;
}
