#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "game/GameTypes.h"
#include "menus/AttractMode.h"
#include "menus/DemoFingers.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/ScriptPlayer.h"
#include "platform/desktop/SystemUrlOpener.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/services/HouseAds.h"
#include "platform/services/StoredNotifications.h"

namespace {
// The store pages the ad network would hand over on a phone.
const char* const kMoreGamesUrl = "https://play.google.com/store/apps/developer?id=busgame";
const char* const kRateUsUrl = "market://details?id=com.busgame.citybus";

bool readScript(const std::string& file, std::vector<ScriptStep>& steps, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file + ": not a readable file";
        return false;
    }
    if (std::filesystem::file_size(file, ec) > (1u << 20)) {
        error = file + ": longer than 1 MB";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        error = file + ": cannot be read";
        return false;
    }
    if (!parseScript(text.str(), steps, error)) {
        error = file + ": " + error;
        return false;
    }
    return true;
}
}  // namespace

// The desktop game. --headless runs the same runner as busgame-headless and never starts SDL.
int main(int argc, char** argv) {
    // --script and --data belong to the window; the rest is the runner's command line.
    std::string scriptFile, dataDir;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const bool script = std::strcmp(argv[i], "--script") == 0, data = std::strcmp(argv[i], "--data") == 0;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage(stdout, true);  // --script and --data are in its table
            return finishOutput(0);
        }
        if (!script && !data) {
            rest.push_back(argv[i]);
            continue;
        }
        if (i + 1 >= argc || !*argv[i + 1]) return usageError(std::string(argv[i]) + " needs a value", true);
        (script ? scriptFile : dataDir) = argv[++i];
    }
    RunOptions o;
    if (int rc = parseArgs(static_cast<int>(rest.size()), rest.data(), true, o); rc >= 0) return rc;
    if (o.headless && (!scriptFile.empty() || !dataDir.empty()))
        return usageError("--script and --data need a window, not --headless", true);
    if (o.headless) return runHeadless(o);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER") &&
        o.screenshot.empty() && !o.framesGiven && scriptFile.empty()) {
        // SDL would fall back to drawing offscreen, and the game would run unseen until killed.
        std::printf("busgame: no display (DISPLAY and WAYLAND_DISPLAY are unset); the autopilot plays level 1 "
                    "headless instead\n");
        RunOptions autopilot;
        autopilot.headless = autopilot.autoplay = true;
        autopilot.level = 0;
        return runHeadless(autopilot);
    }
    std::vector<ScriptStep> steps;
    std::string error;
    if (!scriptFile.empty() && !readScript(scriptFile, steps, error)) return usageError("script " + error, true);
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
    if (!scriptFile.empty()) d.fixedStep = true;  // the same run, and pictures, on every machine
    EngineConfig cfg;
    configureGame(cfg);
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (!std::filesystem::is_directory(dataDir, ec)) {
            std::fprintf(stderr, "busgame: --data %s is not a folder that can be made\n", dataDir.c_str());
            return 1;
        }
        cfg.dataDir = dataDir;
    }
    // The real outside world: the browser, the content server, reminders kept for the next run,
    // and the local house ads in place of a phone's mediation SDK.
    cfg.urls = std::make_shared<SystemUrlOpener>();
    cfg.http = std::make_shared<CurlHttpClient>();
    cfg.notifications = std::make_shared<StoredNotifications>();
    cfg.ads = std::make_shared<HouseAds>(kMoreGamesUrl, kRateUsUrl);
    auto demoFingers = std::make_shared<DemoFingers>();
    cfg.inputFilter = demoFingers;
    DesktopApp app;
    if (!app.open(d, cfg, error)) {
        std::fprintf(stderr, "busgame: %s\n", error.c_str());
        return 1;
    }
    // The menu's demo after half a minute untouched; gone before the app and its engine.
    AttractMode attract(app.engine(), demoFingers);
    app.engine().addOverlay(attract);
    if (scriptFile.empty()) return app.run();
    ScriptPlayer player(app, std::move(steps));
    return app.run(&player);
}
