/*
 * Records each list instead of playing it; a silent list counts zero audible voices.
 */
#include "platform/services/AudioDevice.h"

#include "platform/render/AudioList.h"

void HeadlessAudio::mix(const AudioList& list, float) {
    ++frames;
    size_t n = 0;
    for (const AudioVoice& v : list.voices)
        if (v.volume > 0 && !list.silent) ++n;
    lastAudible = n;
    lastGains = list.gains;
}
