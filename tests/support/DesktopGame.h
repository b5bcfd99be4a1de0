#pragma once
// The game as the desktop tests open it: SDL's offscreen video and dummy audio drivers, a fixed
// 1/60 s step, the whole game configured, an in-memory store and a quiet log. Fixtures change
// what they need (a data folder, ads) before opening.
#include <cstdlib>

#include "game/GameTypes.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/runtime/Engine.h"

namespace desktop_test {

// Call from SetUpTestSuite: a test machine has no screen and no sound card.
inline void useOffscreenDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

inline DesktopApp::Options window(int scene) {
    DesktopApp::Options o;
    o.scene = scene;
    o.fixedStep = true;
    o.audioDriver = "dummy";
    return o;
}

// The fixtures reset the game's statics themselves, and a test may set them (a layout) first.
inline EngineConfig gameConfig() {
    EngineConfig cfg;
    configureGame(cfg);
    cfg.resetStatics = {};
    cfg.memoryStore = true;
    cfg.echoLog = false;
    return cfg;
}

}  // namespace desktop_test
