#pragma once
// Process-wide game state, put back to a fresh launch's values by the game's own function: every
// game test starts from it. Only game test programs include this (it names game code).
#include "game/GameStatics.h"
#include "level/VehicleControls.h"
#include "menus/LevelSelection.h"
#include "menus/MainMenu.h"
#include "promotion/CPPluginInitializer.h"
#include "promotion/PluginsInitialization.h"
#include "route/PickPassenger.h"
