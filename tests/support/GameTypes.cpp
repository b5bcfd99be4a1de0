#include "game/GameTypes.h"
#include "tests/support/Harness.h"

// The game's tests: every game module.
void harnessTypes(Registry& r) { registerGameTypes(r); }
