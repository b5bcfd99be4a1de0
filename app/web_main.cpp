// The game in a browser page (platform/web). The page passes its address's query as arguments:
// ?scene=I starts at scene I, ?fps=N caps the frame rate, ?fixed runs 1/60 s a frame whatever the
// clock says (the browser tests).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/GameTypes.h"
#include "menus/AttractMode.h"
#include "menus/DemoFingers.h"
#include "platform/web/WebApp.h"
#include "platform/web/WebHttpClient.h"
#include "platform/web/WebUrlOpener.h"

namespace {
bool number(const char* s, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (!*s || *end || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    WebApp::Options o;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--fixed-step") == 0) {
            o.fixedStep = true;
        } else if (std::strcmp(argv[i], "--scene") == 0 && hasValue && number(argv[i + 1], 0, 5, o.scene)) {
            ++i;
        } else if (std::strcmp(argv[i], "--fps") == 0 && hasValue && number(argv[i + 1], 1, 240, o.fps)) {
            ++i;
        } else {
            std::fprintf(stderr, "busgame: ignoring the page's argument '%s'\n", argv[i]);
        }
    }
    EngineConfig cfg;
    configureGame(cfg);
    // The browser's own: its storage, its tabs and its fetch. A browser has no ad network or
    // reminders, so those stay the headless services.
    cfg.dataDir = "/data";
    cfg.urls = std::make_shared<WebUrlOpener>(cfg.contentDir);
    cfg.http = std::make_shared<WebHttpClient>();
    auto demoFingers = std::make_shared<DemoFingers>();
    cfg.inputFilter = demoFingers;
    // Both live as long as the page: the browser runs the frames after main has returned.
    static WebApp app;
    std::string error;
    if (!app.open(o, cfg, error)) {
        std::fprintf(stderr, "busgame: %s\n", error.c_str());
        return 1;
    }
    static AttractMode attract(app.engine(), demoFingers);
    app.engine().addOverlay(attract);
    app.run();
    return 0;
}
