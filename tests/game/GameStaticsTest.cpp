// The game's process-wide fields start from a fresh launch's values at each engine start.
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/runtime/Engine.h"
#include "tests/support/GameStatics.h"

// Writes non-default values into static fields of several classes, then configures and constructs
// an Engine with an in-memory store and expects zero and false everywhere. The writes must come
// first, because the check is that starting an engine clears what an earlier run left. A field
// added here needs both a dirty value before the start and an expectation after it.
TEST(GameStatics, EachEngineStartPutsThemBackAsAFreshLaunchHasThem) {
    LevelSelection::current_level = 7;
    LevelSelection::mode = 10;
    VehicleControls::move_speed = 12;
    VehicleControls::brake = true;
    PickPassenger::count = 4;
    PluginsInitialization::isPluginInitialized = true;
    PluginsInitialization::isRewarded = true;
    PluginsInitialization::lastRewardRequest = 3;
    EngineConfig cfg;
    cfg.memoryStore = true;
    cfg.echoLog = false;
    configureGame(cfg);
    Engine engine(cfg);
    EXPECT_EQ(LevelSelection::current_level, 0);
    EXPECT_EQ(LevelSelection::mode, 0);
    EXPECT_EQ(VehicleControls::move_speed, 0);
    EXPECT_FALSE(VehicleControls::brake);
    EXPECT_EQ(PickPassenger::count, 0);
    EXPECT_FALSE(PluginsInitialization::isPluginInitialized);
    EXPECT_FALSE(PluginsInitialization::isRewarded);
    EXPECT_EQ(PluginsInitialization::lastRewardRequest, 0);
}
