#include "app/Runner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "game/GameTypes.h"
#include "level/Autopilot.h"
#include "menus/LevelSelection.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/services/ProgressStore.h"

namespace {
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

constexpr int kGameplayScene = 5;

// Plays one level with the autopilot on a store of its own.
int play(long level, int mistake) {
    EngineConfig cfg;
    configureGame(cfg);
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

void printUsage(FILE* to, bool window) {
    std::fprintf(to, "usage: busgame %s[--scene I] [--frames N]%s\n", window ? "[--headless] " : "--headless ",
                 window ? " [--screenshot FILE] [--fps N]" : "");
    std::fprintf(to, "       busgame --headless --autoplay --level G [--mistake M]\n");
    if (window) std::fprintf(to, "  (no option)        play in a window, 1280 x 720, F11 full screen, F1 help\n");
    std::fprintf(to,
                 "  --headless         run without a window at a fixed 1/60 s per frame\n"
                 "  --scene I          build index to load first, 0 to 5 (default 0)\n"
                 "  --frames N         frames to run, 1 or more (headless default 600)\n"
                 "  --autoplay         play global level G (0 to 19) through the game's controls, one line\n"
                 "                     per event and a last line; exit 0 only when the level is completed.\n"
                 "                     The player's saved progress is left alone.\n"
                 "  --mistake M        make one mistake: 1 run a red light, 2 miss a turn, 3 dawdle\n");
    if (window)
        std::fprintf(to,
                     "  --screenshot FILE  write a PNG of the frame after N frames (default 120) and exit\n"
                     "  --fps N            cap the frame rate (the settings' battery mode caps it at 30)\n");
}

int usageError(const std::string& what, bool window) {
    std::fprintf(stderr, "busgame: %s\n", what.c_str());
    printUsage(stderr, window);
    return 2;
}

int finishOutput(int code) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "busgame: could not write to standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return code;
}

int parseArgs(int argc, char** argv, bool window, RunOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--scene" || a == "--frames") {
            if (i + 1 >= argc) return usageError(a + " needs a value", window);
            const char* v = argv[++i];
            const bool scene = a == "--scene";
            if (!parseInt(v, scene ? 0 : 1, scene ? SceneManager::kSceneCount - 1 : 100000000,
                          scene ? o.scene : o.frames))
                return usageError(a + " takes " + (scene ? "a build index 0 to 5" : "a frame count 1 to 100000000") +
                                      " in plain digits, not '" + v + "'",
                                  window);
            if (!scene) o.framesGiven = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--level" || a == "--mistake") {
            if (i + 1 >= argc) return usageError(a + " needs a value", window);
            const char* v = argv[++i];
            const bool lv = a == "--level";
            if (!parseInt(v, 0, lv ? 19 : 3, lv ? o.level : o.mistake))
                return usageError(
                    a + " takes " + (lv ? "a level 0 to 19" : "a mistake 0 to 3") + " in plain digits, not '" + v + "'",
                    window);
        } else if (window && (a == "--screenshot" || a == "--fps")) {
            if (i + 1 >= argc) return usageError(a + " needs a value", window);
            const char* v = argv[++i];
            if (a == "--screenshot") {
                o.screenshot = v;
                if (o.screenshot.empty()) return usageError("--screenshot needs a file name", window);
            } else if (!parseInt(v, 1, 1000, o.fps)) {
                return usageError(std::string("--fps takes a frame rate 1 to 1000 in plain digits, not '") + v + "'",
                                  window);
            }
        } else if (a == "--help" || a == "-h") {
            printUsage(stdout, window);
            return finishOutput(0);
        } else {
            return usageError("unknown argument '" + a + "'", window);
        }
    }
    if (o.autoplay != (o.level >= 0)) return usageError("--autoplay and --level go together", window);
    if (o.autoplay && !o.headless) return usageError("--autoplay runs headless: add --headless", window);
    if (o.headless && !o.screenshot.empty()) return usageError("--screenshot needs a window, not --headless", window);
    if (!window && !o.headless) return usageError("this program has no window; run with --headless", window);
    return -1;
}

int runHeadless(const RunOptions& o) {
    if (o.autoplay) return play(o.level, static_cast<int>(o.mistake));
    EngineConfig cfg;
    configureGame(cfg);
    Engine engine(cfg);
    if (!engine.scenes().loadNow(static_cast<int>(o.scene))) return 1;
    long ran = 0;
    for (; ran < o.frames && !engine.scenes().quitRequested(); ++ran) engine.frame(1.f / 60.f);
    Scene* s = engine.scene();
    std::printf("frames=%ld objects=%zu scene=%d\n", ran, s ? s->objectCount() : size_t(0),
                engine.scenes().currentIndex());
    return finishOutput(0);
}
