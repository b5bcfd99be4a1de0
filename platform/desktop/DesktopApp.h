#pragma once
#include <memory>
#include <string>

#include "platform/runtime/Engine.h"

struct SDL_Window;
class GlesRenderer;
class SdlInput;
class SdlAudio;
class HelpOverlay;
class FrameStatsOverlay;
class ScriptPlayer;

// The game in a window: SDL2 with an OpenGL ES 3.0 context, the GLES renderer, SDL input and
// audio plugged into an engine, the F1 and F3 overlays, a frame cap and PNG screenshots.
class DesktopApp {
public:
    struct Options {
        int scene = 0;
        long frames = 0;         // 0: until the window is closed
        std::string screenshot;  // a PNG of the last frame, then exit
        int fps = 0;             // 0: the settings' battery mode (30) or the display's rate
        int width = 1280, height = 720;
        bool fixedStep = false;  // 1/60 s a frame whatever the clock says (screenshots, tests)
        const char* audioDriver = nullptr;
    };

    DesktopApp();
    ~DesktopApp();
    // Window, context, devices and engine; false with the reason when any of them fails.
    bool open(const Options& options, EngineConfig config, std::string& error);
    // Runs frames until the window closes, the game quits or `frames` have run; with a script
    // player, until its last step too, and then 1 when one of its expectations failed.
    int run(ScriptPlayer* script = nullptr);
    void frame(float dt);
    bool screenshot(const std::string& file, std::string& error);

    Engine& engine() { return *engine_; }
    GlesRenderer& renderer() { return *renderer_; }
    SdlAudio& audio() { return *audio_; }
    SDL_Window* window() const { return window_; }
    bool quit() const { return quit_; }
    const ToastOverlay& toast() const { return engine_->toast(); }

private:
    Options options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::shared_ptr<GlesRenderer> renderer_;
    std::shared_ptr<SdlInput> input_;
    std::shared_ptr<SdlAudio> audio_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<HelpOverlay> help_;
    std::unique_ptr<FrameStatsOverlay> stats_;
    bool quit_ = false;
    bool sdlStarted_ = false;  // the library is open, so the destructor may call it
    bool offscreen_ = false;  // SDL's offscreen driver: frames are never shown
};
