#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/GameTypes.h"
#include "level/Autopilot.h"
#include "menus/LevelSelection.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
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

// Plain decimal digits only: no sign, no blanks, nothing after.
bool parseInt(const char* s, long lo, long hi, long& out) {
    if (!s || !*s) return false;
    long v = 0;
    for (const char* p = s; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        if (v > hi) return false;
    }
    if (v < lo) return false;
    out = v;
    return true;
}

// One line naming what was wrong, then the usage.
int usageError(const std::string& what) {
    std::fprintf(stderr, "busgame: %s\n", what.c_str());
    usage(stderr);
    return 2;
}

// Output that went nowhere (a full disk, a closed pipe) is a failure, not a quiet success.
int finishOutput(int code) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "busgame: could not write to standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return code;
}

constexpr int kGameplayScene = 5;

// Plays one level with the autopilot on a store of its own.
int play(long level, int mistake) {
    EngineConfig cfg;
    cfg.registerTypes = registerGameTypes;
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
    return finishOutput(pilot.completed() ? 0 : 1);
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
        } else if (a == "--scene" || a == "--frames") {
            if (i + 1 >= argc) return usageError(a + " needs a value");
            const char* v = argv[++i];
            const bool scene = a == "--scene";
            if (!parseInt(v, scene ? 0 : 1, scene ? SceneManager::kSceneCount - 1 : 100000000,
                          scene ? sceneIndex : frames))
                return usageError(a + " takes " + (scene ? "a build index 0 to 5" : "a frame count 1 to 100000000") +
                                  " in plain digits, not '" + v + "'");
        } else if (a == "--autoplay") {
            autoplay = true;
        } else if (a == "--level" || a == "--mistake") {
            if (i + 1 >= argc) return usageError(a + " needs a value");
            const char* v = argv[++i];
            const bool lv = a == "--level";
            if (!parseInt(v, 0, lv ? 19 : 3, lv ? level : mistake))
                return usageError(a + " takes " + (lv ? "a level 0 to 19" : "a mistake 0 to 3") +
                                  " in plain digits, not '" + v + "'");
        } else if (a == "--help" || a == "-h") {
            usage(stdout);
            return finishOutput(0);
        } else {
            return usageError("unknown argument '" + a + "'");
        }
    }
    if (!headless) {
        std::fprintf(stderr, "busgame: this build has no window yet; run with --headless\n");
        usage(stderr);
        return 2;
    }
    if (autoplay != (level >= 0)) return usageError("--autoplay and --level go together");
    if (autoplay) return play(level, static_cast<int>(mistake));
    EngineConfig cfg;
    cfg.registerTypes = registerGameTypes;
    Engine engine(cfg);
    if (!engine.scenes().loadNow(static_cast<int>(sceneIndex))) return 1;
    long ran = 0;
    for (; ran < frames && !engine.scenes().quitRequested(); ++ran) engine.frame(1.f / 60.f);
    Scene* s = engine.scene();
    std::printf("frames=%ld objects=%zu scene=%d\n", ran, s ? s->objectCount() : size_t(0),
                engine.scenes().currentIndex());
    return finishOutput(0);
}
