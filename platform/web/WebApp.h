#pragma once
#include <memory>
#include <string>

#include "platform/runtime/Engine.h"

class GlesRenderer;
class WebInput;
class WebAudio;
class HelpOverlay;
class FrameStatsOverlay;

// The game in a page: a WebGL 2 context on the page's canvas (OpenGL ES 3.0, drawn by the
// desktop's GLES renderer), the page's input and Web Audio plugged into an engine, the F1 and F3
// overlays, and frames run by the browser (requestAnimationFrame, or a timer at a capped rate).
// The canvas is drawn at the size the page gives it times the device pixel ratio, so the game
// lays itself out as on a desktop window of that size. The data folder lives in the browser's
// storage (platform/web/pre.js): the app asks for a save a second while the game runs.
class WebApp {
public:
    struct Options {
        int scene = 0;
        int fps = 0;             // 0: the settings' battery mode (30) or the display's rate
        bool fixedStep = false;  // 1/60 s a frame whatever the clock says (tests)
        std::string canvas = "#canvas";
    };

    WebApp();
    ~WebApp();
    bool open(const Options& options, EngineConfig config, std::string& error);
    // Hands the frames to the browser; returns at once, the page then runs the game.
    void run();
    void frame(double nowMs);

    Engine& engine() { return *engine_; }
    GlesRenderer& renderer() { return *renderer_; }
    WebAudio& audio() { return *audio_; }
    // Frames drawn, and the mean milliseconds of the last ones: between two frames, and spent
    // in one (the engine's frame and the renderer's calls).
    long frames() const { return frames_; }
    double frameIntervalMs() const { return intervalMs_; }
    double frameWorkMs() const { return workMs_; }
    // The page's single app, for the page's probe (platform/web/WebProbe.cpp).
    static WebApp* current();

private:
    void fitCanvas();

    Options options_;
    int context_ = 0;
    std::shared_ptr<GlesRenderer> renderer_;
    std::shared_ptr<WebInput> input_;
    std::shared_ptr<WebAudio> audio_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<HelpOverlay> help_;
    std::unique_ptr<FrameStatsOverlay> stats_;
    double last_ = -1, lastSync_ = 0;
    long frames_ = 0;
    double intervalMs_ = 0, workMs_ = 0;
    int width_ = 0, height_ = 0;
};
