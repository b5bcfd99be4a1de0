#include "platform/desktop/DesktopApp.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/core/ContentReader.h"
#include "platform/desktop/GlesLibrary.h"
#include "platform/desktop/GlesRenderer.h"
#include "platform/desktop/ScriptPlayer.h"
#include "platform/desktop/SdlAudio.h"
#include "platform/desktop/SdlInput.h"
#include "platform/desktop/SdlLibrary.h"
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
bool writeAll(int fd, const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

// The whole file or none of it: a regular file is written beside its place and renamed there
// once every write, the sync and the close went well. A device or pipe is written where it is.
bool writeWhole(const std::string& file, const std::string& bytes, std::string& error) {
    namespace fs = std::filesystem;
    auto failed = [&](const std::string& what) {
        error = "cannot write " + file + ": " + what;
        return false;
    };
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return failed(std::strerror(errno));
        const bool wrote = writeAll(fd, bytes);
        const int writeErrno = errno;
        if (::close(fd) != 0 || !wrote) return failed(std::strerror(wrote ? errno : writeErrno));
        return true;
    }
    // A link to a picture is followed: the picture is replaced, the link stays.
    const fs::path target = fs::is_symlink(fs::symlink_status(file, ec)) ? fs::canonical(file, ec) : fs::path(file);
    std::string tmp = (target.parent_path().empty() ? fs::path(".") : target.parent_path()).string() + "/." +
                      target.filename().string() + ".tmp-XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return failed(std::strerror(errno));
    ::fchmod(fd, 0644);
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    int why = errno;
    if (::close(fd) != 0 && ok) ok = false, why = errno;
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) ok = false, why = errno;
    if (!ok) {
        ::unlink(tmp.c_str());
        return failed(std::strerror(why));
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
    if (!sdlStarted_) return;
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

bool DesktopApp::open(const Options& options, EngineConfig config, std::string& error) {
    options_ = options;
    // The window's libraries are opened here, not at launch (a headless run never needs them).
    if (!loadSdl(error) || !loadGles(error)) {
        error = "cannot open a window: " + error;
        return false;
    }
    sdlStarted_ = true;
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
    const char* driver = SDL_GetCurrentVideoDriver();
    offscreen_ = driver && std::string(driver) == "offscreen";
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
    audio_ = std::make_shared<SdlAudio>(*log, config.makeClip, options.audioDriver);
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
    // The offscreen driver draws into a pbuffer, whose swap does nothing: the driver would go on
    // queueing frames, and the buffers each one uploads, without end.
    if (offscreen_) renderer_->finish();
}

bool DesktopApp::screenshot(const std::string& file, std::string& error) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!renderer_->readPixels(w, h, rgba)) {
        error = "cannot read the frame's pixels";
        return false;
    }
    std::string png;
    auto append = [](void* to, void* data, int n) {
        static_cast<std::string*>(to)->append(static_cast<char*>(data), n);
    };
    if (!stbi_write_png_to_func(append, &png, w, h, 4, rgba.data(), w * 4)) {
        error = "cannot encode the frame as PNG";
        return false;
    }
    return writeWhole(file, png, error);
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
