/*
 * Hands the engine to GameSettings on awake; the component keeps no volume state of its own.
 */
#include "menus/SoundLevels.h"

#include "menus/GameSettings.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/MenuRecordCodecs.h"

void SoundLevels::awake() { GameSettings::applyVolumes(engine()); }

void SoundLevels::bind(Registry& r) {
    r.add<SoundLevels>("SoundLevels");
}
