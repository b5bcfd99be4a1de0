/*
 * Assigns starting values to static fields of the level, menu, promotion and route classes, which
 * would otherwise carry over into another start within the same process.
 */
#include "game/GameStatics.h"

#include "level/VehicleControls.h"
#include "menus/LevelSelection.h"
#include "menus/MainMenu.h"
#include "promotion/CPPluginInitializer.h"
#include "promotion/PluginsInitialization.h"
#include "route/PickPassenger.h"

// A new static that must not outlast a run needs its own line here.
void resetGameStatics() {
    VehicleControls::move_speed = 0;
    VehicleControls::brake = false;
    VehicleControls::slider_speed = 0;
    VehicleControls::civilian_move = false;
    PickPassenger::count = 0;
    LevelSelection::current_level = 0;
    LevelSelection::mode = 0;
    MainMenu::exitAdShown = false;
    PluginsInitialization::isPluginInitialized = false;
    PluginsInitialization::isRewarded = false;
    CPPluginInitializer::instance = {};
    PluginsInitialization::lastRewardRequest = 0;
}
