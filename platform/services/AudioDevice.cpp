#include "platform/services/AudioDevice.h"

#include "platform/core/Scene.h"
#include "platform/media/AudioSource.h"

void HeadlessAudio::mix(Scene& scene, float) {
    ++frames;
    size_t n = 0;
    for (AudioSource* s : scene.findObjectsOfType<AudioSource>())
        if (s->enabled() && s->isPlaying() && !s->mute) ++n;
    lastAudible = n;
}

float AudioDevice::volumeFor(const std::string& clip) const {
    if (clip == "bus_engine") return engine_;
    const std::string music = "_music";
    if (clip.size() >= music.size() && clip.compare(clip.size() - music.size(), music.size(), music) == 0) return 1;
    return effects_;
}
