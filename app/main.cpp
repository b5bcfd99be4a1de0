#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "level/Autopilot.h"
#include "menus/LevelSelection.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/services/ProgressStore.h"

namespace {

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: busgame --headless [--scene I] [--frames N]\n"
                 "       busgame --headless --autoplay --level G [--mistake M]\n"
                 "  --headless   run without a window at a fixed 1/60 s per frame\n"
                 "  --scene I    build index to load first, 0 to 5 (default 0)\n"
                 "  --frames N   frames to run, 1 or more (default 600)\n"
                 "  --autoplay   play global level G (0 to 19) through the game's controls, one line\n"
                 "               per event and a last line; exit 0 only when the level is completed.\n"
                 "               The player's saved progress is left alone.\n"
                 "  --mistake M  make one mistake: 1 run a red light, 2 miss a turn, 3 dawdle\n");
}

bool parseInt(const char* s, long lo, long hi, long& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

constexpr int kGameplayScene = 5;

// Plays one level with the autopilot on a store of its own.
int play(long level, int mistake) {
    EngineConfig cfg;
    cfg.memoryStore = true;
    Engine engine(cfg);
    engine.store().setInt("LevelNumber", static_cast<int>(level));
    LevelSelection::current_level = static_cast<int>(level % 10);
    LevelSelection::mode = level < 10 ? 0 : 10;
    if (!engine.scenes().loadNow(kGameplayScene)) return 1;
    Autopilot& pilot = engine.scene()->createObject("Autopilot").addComponent<Autopilot>();
    pilot.mistake = mistake;
    pilot.onLine = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
    // An hour of game time is far past any level's clock: stop then whatever happened.
    for (int frame = 0; frame < 60 * 3600 && !pilot.finished(); ++frame) engine.frame(1.f / 60.f);
    if (!pilot.finished()) std::printf("failed: the level did not end\n");
    return pilot.completed() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    long sceneIndex = 0, frames = 600, level = -1, mistake = 0;
    bool autoplay = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless") {
            headless = true;
        } else if (a == "--scene" && i + 1 < argc) {
            if (!parseInt(argv[++i], 0, SceneManager::kSceneCount - 1, sceneIndex)) return usage(stderr), 2;
        } else if (a == "--frames" && i + 1 < argc) {
            if (!parseInt(argv[++i], 1, 100000000, frames)) return usage(stderr), 2;
        } else if (a == "--autoplay") {
            autoplay = true;
        } else if (a == "--level" && i + 1 < argc) {
            if (!parseInt(argv[++i], 0, 19, level)) return usage(stderr), 2;
        } else if (a == "--mistake" && i + 1 < argc) {
            if (!parseInt(argv[++i], 0, 3, mistake)) return usage(stderr), 2;
        } else if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else {
            usage(stderr);
            return 2;
        }
    }
    if (!headless) {
        std::fprintf(stderr, "busgame: this build has no window yet; run with --headless\n");
        usage(stderr);
        return 2;
    }
    if (autoplay != (level >= 0)) return usage(stderr), 2;  // each needs the other
    if (autoplay) return play(level, static_cast<int>(mistake));
    Engine engine;
    if (!engine.scenes().loadNow(static_cast<int>(sceneIndex))) return 1;
    long ran = 0;
    for (; ran < frames && !engine.scenes().quitRequested(); ++ran) engine.frame(1.f / 60.f);
    Scene* s = engine.scene();
    std::printf("frames=%ld objects=%zu scene=%d\n", ran, s ? s->objectCount() : size_t(0),
                engine.scenes().currentIndex());
    return 0;
}
