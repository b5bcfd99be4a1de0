#include "menus/GameSettings.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/services/AudioDevice.h"
#include "platform/services/ProgressStore.h"

namespace GameSettings {
namespace {
int volume(const ProgressStore& store, const char* key) { return std::clamp<int32_t>(store.getInt(key, 100), 0, 100); }
// Anything but 0 and 1 in the store (a damaged value) reads as the default.
bool flag(const ProgressStore& store, const char* key, bool def) {
    const int32_t v = store.getInt(key, def ? 1 : 0);
    return v == 0 || v == 1 ? v == 1 : def;
}
}  // namespace

int effectsVolume(const ProgressStore& store) { return volume(store, kEffectsVolume); }
int engineVolume(const ProgressStore& store) { return volume(store, kEngineVolume); }
bool safeLights(const ProgressStore& store) { return flag(store, kSafeLights, true); }
bool relaxedClock(const ProgressStore& store) { return flag(store, kRelaxedClock, false); }
bool leftHanded(const ProgressStore& store) { return flag(store, kLeftHanded, false); }

void setVolume(ProgressStore& store, const char* key, int value) { store.setInt(key, std::clamp(value, 0, 100)); }
void setSwitch(ProgressStore& store, const char* key, bool on) { store.setInt(key, on ? 1 : 0); }

void applyVolumes(Engine& engine) {
    if (AudioDevice* a = engine.audio())
        a->setVolumes(effectsVolume(engine.store()) / 100.f, engineVolume(engine.store()) / 100.f);
}
}  // namespace GameSettings
