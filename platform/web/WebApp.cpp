/*
 * Runs the engine inside a browser page. open() creates the WebGL context, then the sound, input
 * and renderer, hands these to the engine and loads the first scene. run() has the browser call
 * frame(), which works out the time step, refits the canvas, runs one engine frame and updates the
 * timing means. open() must have succeeded before either is called, since both use the engine it
 * creates.
 */
#include "platform/web/WebApp.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "platform/desktop/GlesRenderer.h"
#include "platform/render/ToastOverlay.h"
#include "platform/runtime/FrameStatsOverlay.h"
#include "platform/runtime/HelpOverlay.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebInput.h"

namespace {
WebApp* gCurrent = nullptr;

EM_JS(void, busgame_sync, (), {
    if (Module.busgameSync) Module.busgameSync();
});

void frameOf(void* app) { static_cast<WebApp*>(app)->frame(emscripten_get_now()); }
}  // namespace

WebApp* WebApp::current() { return gCurrent; }

WebApp::WebApp() = default;

WebApp::~WebApp() {
    if (gCurrent == this) gCurrent = nullptr;
    // The overlays are taken off while the engine still exists, and the engine goes before the
    // devices it was given.
    if (engine_) {
        if (help_) engine_->removeOverlay(*help_);
        if (stats_) engine_->removeOverlay(*stats_);
    }
    engine_.reset();
    audio_.reset();
    renderer_.reset();  // needs the context
    input_.reset();
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

bool WebApp::open(const Options& options, EngineConfig config, std::string& error) {
    options_ = options;
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_FALSE;
    attrs.alpha = EM_FALSE;
    // Screenshots read the last frame back, as the desktop's do.
    attrs.preserveDrawingBuffer = EM_TRUE;
    context_ = emscripten_webgl_create_context(options.canvas.c_str(), &attrs);
    if (context_ <= 0) {
        error = "cannot create a WebGL 2 context on " + options.canvas;
        return false;
    }
    emscripten_webgl_make_context_current(context_);

    // The log is stored back into the config so that the engine, the audio and the renderer share
    // one.
    auto log = config.log ? config.log : std::make_shared<Log>();
    log->setEcho(config.echoLog);
    config.log = log;
    audio_ = std::make_shared<WebAudio>(*log, config.makeClip);
    input_ = std::make_shared<WebInput>(options.canvas, [a = audio_.get()] { a->resume(); });
    config.input = input_;
    renderer_ = std::make_shared<GlesRenderer>(*log, ContentReader(config.contentReader));
    if (!renderer_->init(error)) return false;
    config.renderer = renderer_;
    config.audio = audio_;
    // Needs input_, which receives the size here; it comes before the engine is built so that the
    // input already knows the screen when the first scene loads.
    fitCanvas();
    engine_ = std::make_unique<Engine>(config);

    help_ = std::make_unique<HelpOverlay>(*engine_);
    stats_ = std::make_unique<FrameStatsOverlay>(*engine_, [r = renderer_.get()] { return r->drawCalls(); });
    engine_->addOverlay(*help_);
    engine_->addOverlay(*stats_);
    if (!engine_->scenes().loadNow(options.scene)) {
        error = "cannot load scene " + std::to_string(options.scene);
        return false;
    }
    // Set last, so an app whose open() failed does not become the current one.
    gCurrent = this;
    return true;
}

void WebApp::fitCanvas() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(options_.canvas.c_str(), &cssW, &cssH);
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 0.5, 4.0);
    // A box 800 CSS pixels wide at a ratio of 1.5 gives 1200 pixels. The minimum of 1 keeps a
    // collapsed canvas from getting a zero size.
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    // Setting a canvas's size clears it, even when the size is the same, so it is done only on a
    // change.
    if (w != width_ || h != height_) {
        emscripten_set_canvas_element_size(options_.canvas.c_str(), w, h);
        width_ = w, height_ = h;
    }
    input_->setScreen({static_cast<float>(w), static_cast<float>(h)}, static_cast<float>(ratio));
}

void WebApp::run() {
    int fps = options_.fps;
    // A positive rate in the options wins over battery mode; 0 leaves the pace to
    // requestAnimationFrame.
    if (fps <= 0 && engine_->settings().get("batteryMode") == "on") fps = 30;
    // The browser calls frame() from here on; the program's main returns into the page.
    emscripten_set_main_loop_arg(frameOf, this, fps, 0);
}

void WebApp::frame(double nowMs) {
    float dt = options_.fixedStep || last_ < 0 ? 1.f / 60.f : static_cast<float>((nowMs - last_) / 1000.0);
    // As on the desktop: a long gap (a hidden tab) is one short step, not a jump.
    dt = std::clamp(dt, 0.f, 0.1f);
    // Unlike dt, the interval is not clamped, so the timing means show long gaps in full.
    const double interval = last_ < 0 ? 0 : nowMs - last_;
    last_ = nowMs;
    fitCanvas();
    emscripten_webgl_make_context_current(context_);
    engine_->frame(dt);
    const double work = emscripten_get_now() - nowMs;
    // Means over about the last second's frames.
    const double k = frames_ == 0 ? 1.0 : 1.0 / 60.0;
    // The first frame has no interval, so the second one's is taken whole as the starting mean.
    // After that each sample moves the mean by a sixtieth of the difference: a mean of 16 ms and a
    // sample of 76 give 17.
    if (frames_ > 0) intervalMs_ += (interval - intervalMs_) * (frames_ == 1 ? 1.0 : k);
    workMs_ += (work - workMs_) * k;
    ++frames_;
    if (nowMs - lastSync_ >= 1000) {
        lastSync_ = nowMs;
        busgame_sync();
    }
    if (engine_->scenes().quitRequested()) {
        // A page cannot close itself; the game's Exit leaves the page on its last frame.
        busgame_sync();
        // No frame follows this one, which is why the sync just before does not wait for the
        // one-second interval.
        emscripten_cancel_main_loop();
    }
}
