#pragma once
// Where this header lived before the engine's floors were split. Only tools outside the tree that
// build against the engine (the side-by-side frame probe) include it; the engine and the game
// include platform/scene/BoxCollider.h, and a floor below it cannot see that header, so using this path from inside
// still fails to build.
#include "platform/scene/BoxCollider.h"
