#include <cstdio>
#include <string>

#include "app/Runner.h"
#include "game/GameTypes.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/SystemUrlOpener.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/services/HouseAds.h"
#include "platform/services/StoredNotifications.h"

namespace {
// The store pages the ad network would hand over on a phone.
const char* const kMoreGamesUrl = "https://play.google.com/store/apps/developer?id=busgame";
const char* const kRateUsUrl = "market://details?id=com.busgame.citybus";
}  // namespace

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
    configureGame(cfg);
    // The real outside world: the browser, the content server, reminders kept for the next run,
    // and the local house ads in place of a phone's mediation SDK.
    cfg.urls = std::make_shared<SystemUrlOpener>();
    cfg.http = std::make_shared<CurlHttpClient>();
    cfg.notifications = std::make_shared<StoredNotifications>();
    cfg.ads = std::make_shared<HouseAds>(kMoreGamesUrl, kRateUsUrl);
    DesktopApp app;
    std::string error;
    if (!app.open(d, cfg, error)) {
        std::fprintf(stderr, "busgame: %s\n", error.c_str());
        return 1;
    }
    return app.run();
}
