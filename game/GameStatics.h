#pragma once

// The game's process-wide fields (LevelSelection::current_level and mode, the plugin flags,
// VehicleControls' shared speed, the passenger count ...), put back to a fresh launch's values.
// The one place that lists them: the engine runs it at each start (EngineConfig::resetStatics,
// set by configureGame), and tests call it instead of resetting fields by hand.
void resetGameStatics();
