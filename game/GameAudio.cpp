#include "game/GameAudio.h"

#include <cstdlib>
#include <string>

#include "menus/GameSettings.h"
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

uint8_t SoundGroup::of(const std::string& clip) {
    if (clip == "bus_engine") return kEngine;
    const std::string music = "_music";
    if (clip.size() >= music.size() && clip.compare(clip.size() - music.size(), music.size(), music) == 0) return kMusic;
    return kEffects;
}

void tuneGameAudio(Engine& engine, AudioList& list) {
    const ProgressStore& store = engine.store();
    list.silent = store.getInt("Sound") == 1;
    // Read each frame, so a volume is heard as soon as it is stored, in every scene.
    list.gains.assign(3, 1.f);
    list.gains[SoundGroup::kEffects] = GameSettings::effectsVolume(store) / 100.f;
    list.gains[SoundGroup::kEngine] = GameSettings::engineVolume(store) / 100.f;
    for (AudioVoice& v : list.voices) {
        v.group = SoundGroup::of(v.clip);
        // The pitch follows the throttle alone: the player's engine volume is a gain on top.
        if (v.group == SoundGroup::kEngine) v.pitch *= 0.8f + 1.6f * v.volume;
        if (v.started) announce(engine, v.clip);
    }
    for (AudioShot& s : list.shots) {
        s.group = SoundGroup::of(s.clip);
        announce(engine, s.clip);
    }
}
