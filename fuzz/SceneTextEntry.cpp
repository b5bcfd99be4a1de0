#include <string>

#include "fuzz/FuzzEntries.h"
#include "fuzz/ScenePlay.h"
#include "game/GameTypes.h"
#include "platform/runtime/Engine.h"
#include "tests/support/GameStatics.h"

namespace fuzzing {

// Any text as the gameplay scene: it fails to load with an error line, or loads and plays.
int sceneText(const uint8_t* data, size_t size) {
    resetGameStatics();
    {
        EngineConfig cfg;
        configureGame(cfg);
        cfg.memoryStore = true;
        cfg.echoLog = false;
        Engine engine(cfg);
        loadAndPlay(engine, std::string(reinterpret_cast<const char*>(data), size), 120);
    }
    resetGameStatics();
    return 0;
}

}  // namespace fuzzing
