#include "platform/services/AudioDevice.h"

#include "platform/render/AudioList.h"

void HeadlessAudio::mix(const AudioList& list, float) {
    ++frames;
    size_t n = 0;
    for (const AudioVoice& v : list.voices)
        if (v.volume > 0 && !list.silent) ++n;
    lastAudible = n;
}

float AudioDevice::volumeFor(const std::string& clip) const {
    if (clip == "bus_engine") return engine_;
    const std::string music = "_music";
    if (clip.size() >= music.size() && clip.compare(clip.size() - music.size(), music.size(), music) == 0) return 1;
    return effects_;
}
