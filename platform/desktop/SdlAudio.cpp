#include "platform/desktop/SdlAudio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/AudioList.h"

SdlAudio::SdlAudio(Log& log, ClipMaker makeClip, const char* driver) : log_(log), makeClip_(std::move(makeClip)) {
    if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{}, have{};
        want.freq = kClipRate;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 512;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_) {
            rate_ = have.freq;
            SDL_PauseAudioDevice(device_, 0);
            return;
        }
    }
    log_.info(std::string("Audio: no sound device (") + SDL_GetError() + "); the game runs silent");
}

SdlAudio::~SdlAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const std::vector<float>* SdlAudio::clip(const std::string& name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second.empty() ? nullptr : &it->second;
    std::vector<float> samples;
    if (!(makeClip_ && makeClip_(name, samples)) && unknown_.insert(name).second)
        log_.info("Audio: no sound for clip '" + name + "'");
    std::vector<float>& stored = clips_[name] = std::move(samples);
    return stored.empty() ? nullptr : &stored;
}

void SdlAudio::mix(const AudioList& list, float) {
    for (const AudioShot& shot : list.shots) shots_.push_back({shot.clip, 0, shot.volume * list.gain(shot.group), shot.pitch, false});
    std::map<uint64_t, Voice> playing;
    for (const AudioVoice& lv : list.voices) {
        auto it = loops_.find(lv.source);
        Voice v = it == loops_.end() || lv.started ? Voice{lv.clip, 0, 1, 1, lv.loop} : it->second;
        v.volume = lv.volume * list.gain(lv.group);
        v.pitch = lv.pitch;
        v.loop = lv.loop;
        playing.emplace(lv.source, std::move(v));
    }
    loops_.swap(playing);
    if (!device_) {
        shots_.clear();  // silent
        return;
    }

    // Keep about 80 ms queued ahead of the device.
    const size_t target = static_cast<size_t>(rate_ * 0.08f);
    size_t queued = SDL_GetQueuedAudioSize(device_) / sizeof(float);
    if (queued >= target) return;
    render(target - queued, list.silent);
    SDL_QueueAudio(device_, block_.data(), static_cast<Uint32>(block_.size() * sizeof(float)));
}

void SdlAudio::render(size_t frames, bool silent) {
    block_.assign(frames, 0.f);
    const double step = static_cast<double>(kClipRate) / rate_;
    auto play = [&](Voice& v) {
        const std::vector<float>* c = clip(v.clip);
        if (!c) return false;
        const double len = static_cast<double>(c->size());
        for (size_t i = 0; i < frames; ++i) {
            if (v.pos >= len) {
                if (!v.loop) return false;
                v.pos = std::fmod(v.pos, len);
            }
            auto k = static_cast<size_t>(v.pos);
            double f = v.pos - k;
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
        s = silent ? 0.f : std::tanh(s * 0.8f);  // soft limit instead of wrapping
        peak = std::max(peak, std::abs(s));
    }
    lastPeak_ = peak;
    mixed_ += frames;
}
