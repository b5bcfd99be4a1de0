#include "platform/desktop/SdlAudio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/runtime/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/desktop/ClipSynth.h"
#include "platform/media/AudioSource.h"
#include "platform/services/ProgressStore.h"

namespace {
float heard(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }
float pitchOf(float p) { return std::isfinite(p) ? std::clamp(p, 0.25f, 4.f) : 1.f; }
}  // namespace

SdlAudio::SdlAudio(Log& log, const char* driver) : log_(log) {
    if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{}, have{};
        want.freq = ClipSynth::kRate;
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
    if (!ClipSynth::make(name, samples) && unknown_.insert(name).second)
        log_.info("Audio: no sound for clip '" + name + "'");
    std::vector<float>& stored = clips_[name] = std::move(samples);
    return stored.empty() ? nullptr : &stored;
}

void SdlAudio::mix(Scene& scene, float) {
    // What plays: every audible source's clip, and the one-shots queued since the last frame.
    std::set<const Life*> seen;
    for (AudioSource* s : scene.findObjectsOfType<AudioSource>()) {
        for (AudioSource::Played& p : s->takeOneShots()) {
            if (p.muted) continue;
            shots_.push_back({p.clip, 0, p.volume, pitchOf(p.pitch), false, 0});
            started_.push_back(p.clip);
        }
        if (!s->enabled() || !s->isPlaying()) continue;
        const Life* key = s->life().get();
        seen.insert(key);
        auto& [life, v] = loops_[key];
        if (life.expired() || v.clip != s->clip.name || v.serial != s->playSerial()) {
            life = s->life();
            v = Voice{s->clip.name, 0, 1, 1, s->loop, s->playSerial()};
            started_.push_back(v.clip);
        }
        v.volume = s->mute ? 0.f : heard(s->volume);
        v.pitch = pitchOf(s->pitch);
        // The engine hum rises with the throttle, which the bus gives its source as volume.
        if (v.clip == "bus_engine") v.pitch *= 0.8f + 1.6f * v.volume;
        v.loop = s->loop;
    }
    std::erase_if(loops_, [&](auto& e) { return !seen.count(e.first) || e.second.first.expired(); });
    if (started_.size() > 64) started_.erase(started_.begin(), started_.end() - 64);
    if (!device_) {
        shots_.clear();  // silent, but what started is still known
        return;
    }

    // Keep about 80 ms queued ahead of the device.
    const size_t target = static_cast<size_t>(rate_ * 0.08f);
    size_t queued = SDL_GetQueuedAudioSize(device_) / sizeof(float);
    if (queued >= target) return;
    bool silent = scene.engine().store().getInt("Sound") == 1;
    render(target - queued, silent);
    SDL_QueueAudio(device_, block_.data(), static_cast<Uint32>(block_.size() * sizeof(float)));
}

void SdlAudio::render(size_t frames, bool silent) {
    block_.assign(frames, 0.f);
    const double step = static_cast<double>(ClipSynth::kRate) / rate_;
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
    for (auto& [key, e] : loops_) play(e.second);
    std::erase_if(shots_, [&](Voice& v) { return !play(v); });
    float peak = 0;
    for (float& s : block_) {
        s = silent ? 0.f : std::tanh(s * 0.8f);  // soft limit instead of wrapping
        peak = std::max(peak, std::abs(s));
    }
    lastPeak_ = peak;
    mixed_ += frames;
}
