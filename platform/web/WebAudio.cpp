#include "platform/web/WebAudio.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <utility>
#include <vector>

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

WebAudio::WebAudio(Log& log, ClipMaker makeClip) : log_(log), mixer_(log, std::move(makeClip)) {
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

void WebAudio::mix(const AudioList& list, float realDt) {
    mixer_.take(list);
    if (!open_) {
        mixer_.dropShots();
        return;
    }
    if (!busgame_audio_running()) {
        // Not started yet: time passes for the voices, and nothing piles up for later.
        mixer_.render(static_cast<size_t>(std::clamp(realDt, 0.f, 0.1f) * kClipRate), kClipRate, true);
        return;
    }
    // About 100 ms ahead: a browser's frames come less evenly than a desktop's.
    const double ahead = busgame_audio_ahead();
    const double target = 0.1;
    if (ahead >= target) return;
    const std::vector<float>& block =
        mixer_.render(static_cast<size_t>((target - ahead) * kClipRate) + 1, kClipRate, list.silent);
    busgame_audio_play(block.data(), static_cast<int>(block.size()), kClipRate);
}
