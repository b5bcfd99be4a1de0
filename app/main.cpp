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

int main(int argc, char** argv) {
    bool headless = false;
    long sceneIndex = 0, frames = 600;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless") {
            headless = true;
        } else if (a == "--scene" && i + 1 < argc) {
            if (!parseInt(argv[++i], 0, SceneManager::kSceneCount - 1, sceneIndex)) return usage(stderr), 2;
        } else if (a == "--frames" && i + 1 < argc) {
            if (!parseInt(argv[++i], 1, 100000000, frames)) return usage(stderr), 2;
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
    EngineConfig cfg;
    cfg.registerTypes = registerGameTypes;
    Engine engine(cfg);
    if (!engine.scenes().loadNow(static_cast<int>(sceneIndex))) return 1;
    long ran = 0;
    for (; ran < frames && !engine.scenes().quitRequested(); ++ran) engine.frame(1.f / 60.f);
    Scene* s = engine.scene();
    std::printf("frames=%ld objects=%zu scene=%d\n", ran, s ? s->objectCount() : size_t(0),
                engine.scenes().currentIndex());
    return 0;
}
