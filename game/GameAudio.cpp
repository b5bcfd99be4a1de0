#include "game/GameAudio.h"

#include <cstdlib>
#include <string>

#include "platform/render/AudioList.h"
#include "platform/runtime/Engine.h"
#include "platform/services/ProgressStore.h"

namespace {
// "station_3" names the fourth stop.
void announce(Engine& engine, const std::string& clip) {
    if (clip.rfind("station_", 0) == 0)
        engine.toast().show("Next stop: station " + std::to_string(std::atoi(clip.c_str() + 8) + 1));
}
}  // namespace

void tuneGameAudio(Engine& engine, AudioList& list) {
    list.silent = engine.store().getInt("Sound") == 1;
    for (AudioVoice& v : list.voices) {
        if (v.clip == "bus_engine") v.pitch *= 0.8f + 1.6f * v.volume;
        if (v.started) announce(engine, v.clip);
    }
    for (const AudioShot& s : list.shots) announce(engine, s.clip);
}
