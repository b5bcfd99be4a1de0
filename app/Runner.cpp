#include "app/Runner.h"

#include <cerrno>
#include <cstdlib>

#include "game/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace {
bool parseInt(const char* s, long lo, long hi, long& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}
}  // namespace

void printUsage(FILE* to, bool window) {
    std::fprintf(to, "usage: busgame [--headless] [--scene I] [--frames N]%s\n",
                 window ? " [--screenshot FILE] [--fps N]" : "");
    if (window) std::fprintf(to, "  (no option)        play in a window, 1280 x 720, F11 full screen, F1 help\n");
    std::fprintf(to,
                 "  --headless         run without a window at a fixed 1/60 s per frame\n"
                 "  --scene I          build index to load first, 0 to 5 (default 0)\n"
                 "  --frames N         frames to run, 1 or more (headless default 600)\n");
    if (window)
        std::fprintf(to,
                     "  --screenshot FILE  write a PNG of the frame after N frames (default 120) and exit\n"
                     "  --fps N            cap the frame rate (the settings' battery mode caps it at 30)\n");
}

int parseArgs(int argc, char** argv, bool window, RunOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool more = i + 1 < argc;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--scene" && more) {
            if (!parseInt(argv[++i], 0, 5, o.scene)) return printUsage(stderr, window), 2;
        } else if (a == "--frames" && more) {
            if (!parseInt(argv[++i], 1, 100000000, o.frames)) return printUsage(stderr, window), 2;
            o.framesGiven = true;
        } else if (window && a == "--screenshot" && more) {
            o.screenshot = argv[++i];
            if (o.screenshot.empty()) return printUsage(stderr, window), 2;
        } else if (window && a == "--fps" && more) {
            if (!parseInt(argv[++i], 1, 1000, o.fps)) return printUsage(stderr, window), 2;
        } else if (a == "--help" || a == "-h") {
            printUsage(stdout, window);
            return 1;
        } else {
            printUsage(stderr, window);
            return 2;
        }
    }
    return 0;
}

int runHeadless(const RunOptions& o) {
    EngineConfig cfg;
    cfg.registerTypes = registerGameTypes;
    Engine engine(cfg);
    if (!engine.scenes().loadNow(static_cast<int>(o.scene))) return 1;
    long ran = 0;
    for (; ran < o.frames && !engine.scenes().quitRequested(); ++ran) engine.frame(1.f / 60.f);
    Scene* s = engine.scene();
    std::printf("frames=%ld objects=%zu scene=%d\n", ran, s ? s->objectCount() : size_t(0), engine.scenes().currentIndex());
    return 0;
}
