#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace {

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: busgame --headless [--scene I] [--frames N]\n"
                 "  --headless   run without a window at a fixed 1/60 s per frame\n"
                 "  --scene I    build index to load first, 0 to 5 (default 0)\n"
                 "  --frames N   frames to run, 1 or more (default 600)\n");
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

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    long sceneIndex = 0, frames = 600;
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
