// Drawing one frame of the gameplay scene (layout 0, the bus at its start, 1280 x 720) with the
// GLES renderer on SDL's offscreen driver, which here is Mesa's software renderer: instanced
// (one draw call per mesh and material pair) against one call per object. Real time includes
// rasterising (glFinish); CPU time is what issuing the calls costs the main thread.
// Building the render list of the level map (its markers are world sprites), headless.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "game/GameTypes.h"
#include "menus/LevelSelection.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/GlesRenderer.h"
#include "platform/render/RenderList.h"
#include "platform/runtime/Engine.h"

namespace {

DesktopApp* app() {
    static std::unique_ptr<DesktopApp> a = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        auto d = std::make_unique<DesktopApp>();
        DesktopApp::Options o;
        o.scene = 5;
        o.fixedStep = true;
        o.audioDriver = "dummy";
        EngineConfig cfg;
        configureGame(cfg);
        cfg.memoryStore = true;
        cfg.echoLog = false;
        LevelSelection::current_level = 0;
        std::string error;
        if (!d->open(o, cfg, error)) return std::unique_ptr<DesktopApp>();
        for (int i = 0; i < 60; ++i) d->frame(1.f / 60.f);
        return d;
    }();
    return a.get();
}

void drawGameplay(benchmark::State& state) {
    DesktopApp* a = app();
    if (!a) {
        state.SkipWithError("no GLES 3 window (SDL offscreen driver)");
        return;
    }
    GlesRenderer& r = a->renderer();
    r.setInstancing(state.range(0) != 0);
    const RenderList& list = a->engine().renderList();
    // The first frames in a mode pay once for what the driver builds lazily (shader variants,
    // buffers) and for anything still queued: they are not what a frame costs.
    for (int i = 0; i < 5; ++i) {
        r.draw(list);
        r.finish();
    }
    for (auto _ : state) {
        r.draw(list);
        r.finish();
    }
    state.counters["draw_calls"] = static_cast<double>(r.drawCalls());
    state.counters["objects"] = static_cast<double>(list.meshes.size());
    r.setInstancing(true);
}
BENCHMARK(drawGameplay)->ArgName("instanced")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void buildLevelMapList(benchmark::State& state) {
    EngineConfig cfg;
    configureGame(cfg);
    cfg.memoryStore = true;
    cfg.echoLog = false;
    Engine engine(cfg);
    if (!engine.scenes().loadNow(3)) {
        state.SkipWithError("the level map did not load");
        return;
    }
    for (int i = 0; i < 10; ++i) engine.frame(1.f / 60.f);
    RenderList list;
    for (auto _ : state) {
        list.clear();
        list.screenSize = {1280, 720};
        engine.buildRenderList(list);
        benchmark::DoNotOptimize(list.meshes.data());
    }
    size_t sprites = 0;
    for (const MeshInstance& m : list.meshes) sprites += m.sprite;
    state.counters["sprites"] = static_cast<double>(sprites);
}
BENCHMARK(buildLevelMapList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
