#include "menus/SoundLevels.h"

#include "menus/GameSettings.h"

void SoundLevels::awake() { GameSettings::applyVolumes(engine()); }
