/*
 * Ties the game to the engine: configureGame fills the config's hooks, and registerGameTypes, one
 * of them, passes a single registry through four groups.
 */
#include "game/GameTypes.h"

#include "game/Art.h"
#include "game/ClipSynth.h"
#include "game/GameAudio.h"
#include "game/GameStatics.h"
#include "platform/runtime/Engine.h"

#include "level/LevelTypes.h"
#include "menus/MenuTypes.h"
#include "promotion/PromotionTypes.h"
#include "route/RouteTypes.h"

void registerGameTypes(Registry& r) {
    registerLevelTypes(r);
    registerRouteTypes(r);
    registerMenuTypes(r);
    registerPromotionTypes(r);
}

// Only stores the functions; none of them runs here.
void configureGame(EngineConfig& cfg) {
    cfg.resetStatics = resetGameStatics;
    cfg.registerTypes = registerGameTypes;
    cfg.addArt = addGameArt;
    cfg.tuneAudio = tuneGameAudio;
    cfg.makeClip = ClipSynth::make;
}
