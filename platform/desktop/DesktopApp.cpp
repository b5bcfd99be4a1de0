#include "platform/desktop/DesktopApp.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/core/ContentReader.h"
#include "platform/desktop/GlesRenderer.h"
#include "platform/desktop/SdlAudio.h"
#include "platform/desktop/ScriptPlayer.h"
#include "platform/desktop/SdlInput.h"
#include "platform/runtime/FrameStatsOverlay.h"
#include "platform/runtime/HelpOverlay.h"
#include "platform/render/ToastOverlay.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {
// Content through SDL_RWops, which also reads an Android app's packed assets.
bool readWithRwops(const std::filesystem::path& file, std::string& out, std::string& error) {
    // On disk, regular files only (a pipe would block); packed assets are not on disk at all.
    std::error_code ec;
    auto st = std::filesystem::status(file, ec);
    if (!ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
        error = file.string() + ": not a regular file";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!rw) {
        error = "cannot open " + file.string() + ": " + SDL_GetError();
        return false;
    }
    Sint64 size = SDL_RWsize(rw);
    constexpr Sint64 kMax = 64 << 20;  // no content file comes near this
    if (size < 0 || size > kMax) {
        SDL_RWclose(rw);
        error = "cannot read " + file.string() + ": bad size";
        return false;
    }
    out.resize(static_cast<size_t>(size));
    size_t got = size ? SDL_RWread(rw, out.data(), 1, out.size()) : 0;
    SDL_RWclose(rw);
    if (got != out.size()) {
        error = "cannot read " + file.string();
        return false;
    }
    return true;
}
}  // namespace

DesktopApp::DesktopApp() = default;

DesktopApp::~DesktopApp() {
    if (engine_) {
        if (help_) engine_->removeOverlay(*help_);
        if (stats_) engine_->removeOverlay(*stats_);
    }
    engine_.reset();
    audio_.reset();
    renderer_.reset();  // needs the context
    input_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

bool DesktopApp::open(const Options& options, EngineConfig config, std::string& error) {
    options_ = options;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow("Bus Driver", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
        return false;
    }
    // Capped frames wait in SDL_Delay; vsync would only add a second limit.
    SDL_GL_SetSwapInterval(options.fps > 0 ? 0 : 1);

    input_ = std::make_shared<SdlInput>(window_);
    config.input = input_;
    config.contentReader = readWithRwops;
    // The devices log into the engine's log, made first and shared with it.
    auto log = config.log ? config.log : std::make_shared<Log>();
    log->setEcho(config.echoLog);
    config.log = log;
    renderer_ = std::make_shared<GlesRenderer>(*log, ContentReader(config.contentReader));
    if (!renderer_->init(error)) return false;
    audio_ = std::make_shared<SdlAudio>(*log, options.audioDriver);
    config.renderer = renderer_;
    config.audio = audio_;
    engine_ = std::make_unique<Engine>(config);

    // In drawing order: the help panel covers the engine's toast, the frame stats go over everything.
    help_ = std::make_unique<HelpOverlay>(*engine_);
    stats_ = std::make_unique<FrameStatsOverlay>(*engine_, [r = renderer_.get()] { return r->drawCalls(); });
    engine_->addOverlay(*help_);
    engine_->addOverlay(*stats_);
    if (!engine_->scenes().loadNow(options.scene)) {
        error = "cannot load scene " + std::to_string(options.scene);
        return false;
    }
    return true;
}

void DesktopApp::frame(float dt) {
    engine_->frame(dt);
    if (engine_->input().quit || engine_->scenes().quitRequested()) quit_ = true;
    SDL_GL_SwapWindow(window_);
}

bool DesktopApp::screenshot(const std::string& file, std::string& error) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!renderer_->readPixels(w, h, rgba)) {
        error = "cannot read the frame's pixels";
        return false;
    }
    if (!stbi_write_png(file.c_str(), w, h, 4, rgba.data(), w * 4)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

int DesktopApp::run(ScriptPlayer* script) {
    int fps = options_.fps;
    if (fps <= 0 && engine_->settings().get("batteryMode") == "on") fps = 30;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (long n = 0; !quit_ && (options_.frames <= 0 || n < options_.frames); ++n) {
        auto start = Clock::now();
        float dt = options_.fixedStep ? 1.f / 60.f : std::chrono::duration<float>(start - last).count();
        last = start;
        // The first frames after loading show the scene as it starts, whatever the clock said.
        dt = std::clamp(dt, 0.f, 0.1f);
        if (script) script->beforeFrame(dt);
        frame(dt);
        if (script) {
            script->afterFrame();
            if (script->finished()) break;
        }
        if (fps > 0) {
            auto budget = std::chrono::duration<double>(1.0 / fps);
            auto spent = Clock::now() - start;
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    }
    if (!options_.screenshot.empty()) {
        std::string error;
        // The last frame has been swapped; draw it once more into the back buffer to read it.
        renderer_->draw(engine_->renderList());
        if (!screenshot(options_.screenshot, error)) {
            engine_->log().error("Screenshot: " + error);
            return 1;
        }
    }
    return script && script->failures() > 0 ? 1 : 0;
}
