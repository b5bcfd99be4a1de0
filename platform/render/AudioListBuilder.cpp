/*
 * Rebuilds the audio list from a scene's sources, and compares each playing voice with the
 * previous build to tell whether it has just started.
 */
#include "platform/render/AudioListBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/media/AudioSource.h"
#include "platform/render/AudioList.h"

namespace {
// std::clamp lets NaN through, so non-finite values are replaced before it.
float heard(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }
float pitchOf(float p) { return std::isfinite(p) ? std::clamp(p, 0.25f, 4.f) : 1.f; }
}  // namespace

void AudioListBuilder::build(Scene& scene, AudioList& out) {
    out.clear();
    next_.clear();
    for (AudioSource* s : scene.findObjectsOfType<AudioSource>()) {
        // Taken before the enabled check, so a disabled source still hands over its queued shots.
        for (AudioSource::Played& p : s->takeOneShots())
            if (!p.muted) out.shots.push_back({p.clip, p.volume, pitchOf(p.pitch)});
        if (!s->enabled() || !s->isPlaying()) continue;
        AudioVoice v;
        v.source = s->voiceId();
        v.clip = s->clip.name;
        v.volume = s->mute ? 0.f : heard(s->volume);
        v.pitch = pitchOf(s->pitch);
        v.loop = s->loop;
        auto it = last_.find(v.source);
        v.started = it == last_.end() || it->second.clip != v.clip || it->second.serial != s->playSerial();
        next_[v.source] = {v.clip, s->playSerial()};
        out.voices.push_back(std::move(v));
    }
    // A source that did not play this time drops out of the record, so it counts as started when
    // it returns.
    last_.swap(next_);
}
