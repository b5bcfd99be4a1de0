/*
 * Counts the sources that are enabled, playing and unmuted at each mix, and outputs no sound.
 */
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
