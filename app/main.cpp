#include <cstdio>
#include <string>

#include "app/Runner.h"
#include "game/GameTypes.h"
#include "platform/desktop/DesktopApp.h"

// The desktop game. --headless runs the same runner as busgame-headless and never starts SDL.
int main(int argc, char** argv) {
    RunOptions o;
    if (int rc = parseArgs(argc, argv, true, o); rc >= 0) return rc;
    if (o.headless) return runHeadless(o);
    DesktopApp::Options d;
    d.scene = static_cast<int>(o.scene);
    d.screenshot = o.screenshot;
    d.fps = static_cast<int>(o.fps);
    if (!o.screenshot.empty()) {
        d.frames = o.framesGiven ? o.frames : 120;
        d.fixedStep = true;  // the same picture on every machine
    } else if (o.framesGiven) {
        d.frames = o.frames;
    }
    EngineConfig cfg;
    cfg.registerTypes = registerGameTypes;
    DesktopApp app;
    std::string error;
    if (!app.open(d, cfg, error)) {
        std::fprintf(stderr, "busgame: %s\n", error.c_str());
        return 1;
    }
    return app.run();
}
