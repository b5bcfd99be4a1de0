/*
 * Turns the command line into a RunOptions and runs the game without a window, either for a fixed
 * number of frames or with the autopilot on one level. parseArgs checks each argument against the
 * option table that also feeds the usage text, fills the options, then tests how they combine. It
 * returns -1 to go on, and only then may runHeadless be called. Paths that print results to
 * standard output end in finishOutput, which can turn a success into exit code 1.
 */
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

#ifndef BUSGAME_VERSION
#define BUSGAME_VERSION "0-dev"
#endif

namespace {
// Plain decimal digits only: no sign, no blanks, nothing after.
bool parseInt(const char* s, long lo, long hi, long& out) {
    // Null and empty text are both refused, and out keeps its old value on every failure.
    if (!s || !*s) return false;
    long v = 0;
    for (const char* p = s; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        // Tested after each digit, so a long run of digits stops before v can overflow: with hi
        // 100000000, v never passes 1000000009. With hi 19, "20" goes 2, then 20, and is refused.
        if (v > hi) return false;
    }
    if (v < lo) return false;
    out = v;
    return true;
}

constexpr int kGameplayScene = 5;

// Plays one level with the autopilot on a store of its own.
int play(long level, int mistake, bool human) {
    EngineConfig cfg;
    configureGame(cfg);
    cfg.memoryStore = true;
    Engine engine(cfg);
    engine.store().setInt("LevelNumber", static_cast<int>(level));
    // The global level splits into a level within its group and the group's mode: 13 gives
    // current_level 3 and mode 10, 7 gives 7 and mode 0. This is set before loadNow, so the scene
    // loads with the choice already made.
    LevelSelection::current_level = static_cast<int>(level % 10);
    LevelSelection::mode = level < 10 ? 0 : 10;
    if (!engine.scenes().loadNow(kGameplayScene)) return 1;
    Autopilot& pilot = engine.scene()->createObject("Autopilot").addComponent<Autopilot>();
    pilot.mistake = mistake;
    pilot.human = human;
    pilot.onLine = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
    // An hour of game time is far past any level's clock: stop then whatever happened.
    for (int frame = 0; frame < 60 * 3600 && !pilot.finished(); ++frame) engine.frame(1.f / 60.f);
    if (!pilot.finished()) std::printf("failed: the level did not end\n");
    // The exit code follows completed(), not finished(): a level that ended without being
    // completed still gives 1.
    return finishOutput(pilot.completed() ? 0 : 1);
}
}  // namespace

namespace {
// Every option, one line of help each; the parser takes no option that is missing here.
struct OptionHelp {
    const char* name;
    const char* value;  // "" for a switch
    const char* text;
    // Goes by the program, not by --headless: with window false the row is left out of the usage
    // and listed() refuses the option.
    bool windowOnly;
};
const OptionHelp kOptions[] = {
    {"--headless", "", "run without a window at a fixed 1/60 s per frame", false},
    {"--scene", "I", "build index to load first, 0 to 5 (default 0: the start-up scene)", false},
    {"--frames", "N", "frames to run, 1 to 100000000 (headless default 600), then exit", false},
    {"--autoplay", "", "the autopilot plays --level G headless; exit 0 only if completed; progress untouched",
     false},
    {"--level", "G", "global level for --autoplay, 0 to 19", false},
    {"--mistake", "M", "one mistake for --autoplay: 1 run a red light, 2 miss a turn, 3 dawdle", false},
    {"--human", "", "--autoplay as a player: only what the screen shows, 0.8 s reactions, step 7 at most", false},
    {"--screenshot", "FILE", "write a PNG of the frame after N frames (default 120) and exit", true},
    {"--fps", "N", "cap the frame rate, 1 to 1000 (the settings' battery mode caps it at 30)", true},
    {"--script", "FILE", "play FILE's timed input steps in the window, then exit (1 if an expect- step failed)", true},
    {"--data", "DIR", "keep the progress in DIR instead of the usual data folder", true},
    {"--version", "", "print the version and exit", false},
    {"--help", "", "print this help and exit (also -h)", false},
};

bool listed(const std::string& a, bool window) {
    // The one spelling with no row of its own; the --help row mentions it.
    if (a == "-h") return true;
    for (const OptionHelp& o : kOptions)
        if (a == o.name && (window || !o.windowOnly)) return true;
    return false;
}
}  // namespace

const char* gameVersion() { return BUSGAME_VERSION; }

void printUsage(FILE* to, bool window) {
    std::fprintf(to, "usage: busgame %s[OPTION]...\n", window ? "" : "--headless ");
    std::fprintf(to, "       busgame --headless --autoplay --level G [--mistake M | --human]\n");
    if (window) std::fprintf(to, "With no option: the game in a window, 1280 x 720, F11 full screen, F1 keys.\n");
    for (const OptionHelp& o : kOptions) {
        if (o.windowOnly && !window) continue;
        // The value name is joined to the option before padding, so the help texts line up:
        // "--screenshot FILE" is 17 characters and fits the column of 18.
        std::string left = std::string(o.name) + (*o.value ? std::string(" ") + o.value : "");
        std::fprintf(to, "  %-18s %s\n", left.c_str(), o.text);
    }
}

int usageError(const std::string& what, bool window) {
    std::fprintf(stderr, "busgame: %s\n", what.c_str());
    printUsage(stderr, window);
    return 2;
}

int finishOutput(int code) {
    // Printed text may still sit in the buffer, so the flush brings a late write error out now;
    // ferror also catches one from an earlier print. Either replaces the caller's code with 1.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "busgame: could not write to standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return code;
}

int parseArgs(int argc, char** argv, bool window, RunOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Runs before the chain below, so a new option needs both a row in kOptions and a branch
        // here.
        if (!listed(a, window)) {
            return usageError("unknown argument '" + a + "'", window);
        } else if (a == "--version") {
            // Answers at once: arguments after it are never looked at, while a bad one before it
            // has already ended the run.
            std::printf("busgame %s\n", gameVersion());
            return finishOutput(0);
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--scene" || a == "--frames") {
            if (i + 1 >= argc) return usageError(a + " needs a value", window);
            const char* v = argv[++i];
            const bool scene = a == "--scene";
            // Both fields are long, so the conditional names the field itself and parseInt writes
            // straight into o.
            if (!parseInt(v, scene ? 0 : 1, scene ? SceneManager::kSceneCount - 1 : 100000000,
                          scene ? o.scene : o.frames))
                return usageError(a + " takes " + (scene ? "a build index 0 to 5" : "a frame count 1 to 100000000") +
                                      " in plain digits, not '" + v + "'",
                                  window);
            // Lets the window program tell a given --frames 600 from the default 600.
            if (!scene) o.framesGiven = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--human") {
            o.human = true;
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
                // An empty name means no screenshot elsewhere, so it can't be accepted as a value.
                if (o.screenshot.empty()) return usageError("--screenshot needs a file name", window);
            } else if (!parseInt(v, 1, 1000, o.fps)) {
                return usageError(std::string("--fps takes a frame rate 1 to 1000 in plain digits, not '") + v + "'",
                                  window);
            }
        } else if (a == "--help" || a == "-h") {
            printUsage(stdout, window);
            return finishOutput(0);
        } else {
            // Reached by options that are listed but have no branch, such as --script and --data,
            // which the window program's main takes out before calling this.
            return usageError("unknown argument '" + a + "'", window);
        }
    }
    // level starts at -1, so level >= 0 means it was given; either option without the other is
    // refused. These checks wait until the loop is over, so the order of options doesn't matter.
    if (o.autoplay != (o.level >= 0)) return usageError("--autoplay and --level go together", window);
    if (o.human && !o.autoplay) return usageError("--human goes with --autoplay", window);
    if (o.human && o.mistake != 0) return usageError("--human makes no mistakes on purpose: drop --mistake", window);
    if (o.autoplay && !o.headless) return usageError("--autoplay runs headless: add --headless", window);
    if (o.headless && !o.screenshot.empty()) return usageError("--screenshot needs a window, not --headless", window);
    if (!window && !o.headless) return usageError("this program has no window; run with --headless", window);
    return -1;
}

int runHeadless(const RunOptions& o) {
    if (o.autoplay) return play(o.level, static_cast<int>(o.mistake), o.human);
    EngineConfig cfg;
    configureGame(cfg);
    Engine engine(cfg);
    if (!engine.scenes().loadNow(static_cast<int>(o.scene))) return 1;
    long ran = 0;
    // A quit request from the game ends the run early, so the line below prints the frames really
    // run, not the number asked for.
    for (; ran < o.frames && !engine.scenes().quitRequested(); ++ran) engine.frame(1.f / 60.f);
    Scene* s = engine.scene();
    std::printf("frames=%ld objects=%zu scene=%d\n", ran, s ? s->objectCount() : size_t(0),
                engine.scenes().currentIndex());
    return finishOutput(0);
}
