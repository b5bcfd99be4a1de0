#include "platform/web/WebAudio.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/AudioList.h"

// The page's side: one AudioContext on Module, and the time up to which buffers are scheduled.
EM_JS(int, busgame_audio_open, (), {
    var C = window.AudioContext || window.webkitAudioContext;
    if (!C) return 0;
    try {
        Module.busgameAudio = {ctx: new C(), until: 0};
    } catch (e) {
        return 0;
    }
    return 1;
});
EM_JS(void, busgame_audio_close, (), {
    if (Module.busgameAudio) Module.busgameAudio.ctx.close();
    Module.busgameAudio = null;
});
EM_JS(void, busgame_audio_resume, (), {
    var a = Module.busgameAudio;
    if (a && a.ctx.state !== 'running') a.ctx.resume();
});
EM_JS(int, busgame_audio_running, (), {
    var a = Module.busgameAudio;
    return a && a.ctx.state === 'running' ? 1 : 0;
});
EM_JS(void, busgame_audio_state, (char* out, int size), {
    var a = Module.busgameAudio;
    stringToUTF8(a ? a.ctx.state : 'none', out, size);
});
// Seconds of sound scheduled ahead of the context's clock.
EM_JS(double, busgame_audio_ahead, (), {
    var a = Module.busgameAudio;
    return a ? Math.max(0, a.until - a.ctx.currentTime) : 0;
});
EM_JS(void, busgame_audio_play, (const float* samples, int count, int rate), {
    var a = Module.busgameAudio;
    if (!a || a.ctx.state !== 'running') return;
    var buffer = a.ctx.createBuffer(1, count, rate);
    buffer.getChannelData(0).set(HEAPF32.subarray(samples >> 2, (samples >> 2) + count));
    var source = a.ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(a.ctx.destination);
    // A gap (the tab was hidden, a long frame) starts again a moment ahead instead of in the past.
    var at = Math.max(a.until, a.ctx.currentTime + 0.02);
    source.start(at);
    a.until = at + count / rate;
});

WebAudio::WebAudio(Log& log, ClipMaker makeClip) : log_(log), makeClip_(std::move(makeClip)) {
    open_ = busgame_audio_open() != 0;
    if (!open_) log_.info("Audio: the browser has no Web Audio; the game runs silent");
}

WebAudio::~WebAudio() {
    if (open_) busgame_audio_close();
}

void WebAudio::resume() {
    if (open_) busgame_audio_resume();
}

std::string WebAudio::state() const {
    char out[16] = {};
    busgame_audio_state(out, sizeof out);
    return out;
}

const std::vector<float>* WebAudio::clip(const std::string& name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second.empty() ? nullptr : &it->second;
    std::vector<float> samples;
    if (!(makeClip_ && makeClip_(name, samples)) && unknown_.insert(name).second)
        log_.info("Audio: no sound for clip '" + name + "'");
    std::vector<float>& stored = clips_[name] = std::move(samples);
    return stored.empty() ? nullptr : &stored;
}

void WebAudio::mix(const AudioList& list, float realDt) {
    for (const AudioShot& shot : list.shots)
        shots_.push_back({shot.clip, 0, shot.volume * list.gain(shot.group), shot.pitch, false});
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
    if (!open_) {
        shots_.clear();
        return;
    }
    if (!busgame_audio_running()) {
        // Not started yet: time passes for the voices, and nothing piles up for later.
        render(static_cast<size_t>(std::clamp(realDt, 0.f, 0.1f) * kClipRate), true);
        return;
    }
    // About 100 ms ahead: a browser's frames come less evenly than a desktop's.
    const double ahead = busgame_audio_ahead();
    const double target = 0.1;
    if (ahead >= target) return;
    render(static_cast<size_t>((target - ahead) * kClipRate) + 1, list.silent);
    busgame_audio_play(block_.data(), static_cast<int>(block_.size()), kClipRate);
}

void WebAudio::render(size_t frames, bool silent) {
    block_.assign(frames, 0.f);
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
            v.pos += v.pitch;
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
