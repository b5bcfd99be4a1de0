#include "platform/runtime/Engine.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/nav/SceneNavigation.h"
#include "platform/scene/PhysicsWorld.h"
#include "platform/runtime/PlatformTypes.h"
#include "platform/render/RenderListBuilder.h"
#include "platform/scene/Registry.h"
#include "platform/services/AdService.h"
#include "platform/services/AudioDevice.h"
#include "platform/services/Clock.h"
#include "platform/services/DataFiles.h"
#include "platform/services/HeadlessAds.h"
#include "platform/services/HeadlessHttp.h"
#include "platform/services/HeadlessNotifications.h"
#include "platform/services/ImageDecoder.h"
#include "platform/services/ProgressStore.h"
#include "platform/services/RecordingUrlOpener.h"
#include "platform/services/Renderer.h"
#include "platform/services/SystemClock.h"
#include "platform/services/UrlOpener.h"
#include "platform/services/ZipExtractor.h"
#include "platform/ui/WorldPointer.h"

Engine::Engine(EngineConfig config)
    : EngineCore(*this, config.seed, config.log), config_(std::move(config)), content_(config_.contentReader), scenes_(*this) {
    log_->setEcho(config_.echoLog);
    if (config_.resetStatics) config_.resetStatics();
    registry_ = std::make_unique<Registry>();
    registerPlatformTypes(*registry_);
    if (config_.registerTypes) config_.registerTypes(*registry_);
    if (config_.addArt) config_.addArt(art_);
    input_ = config_.input ? config_.input : std::make_shared<ScriptedInput>();
    renderer_ = config_.renderer;
    audio_ = config_.audio;
    std::filesystem::path dataDir = config_.dataDir;
    if (config_.memoryStore) {
        store_ = ProgressStore::inMemory(*log_);
    } else {
        if (dataDir.empty()) dataDir = ProgressStore::defaultDataDir();
        store_ = ProgressStore::open(dataDir / "progress.db", *log_);
    }
    ads_ = config_.ads ? config_.ads : std::make_shared<HeadlessAds>();
    urls_ = config_.urls ? config_.urls : std::make_shared<RecordingUrlOpener>();
    http_ = config_.http ? config_.http : std::make_shared<HeadlessHttp>();
    clock_ = config_.clock ? config_.clock : std::make_shared<SystemClock>();
    // A memory-only engine without a data folder has no files either.
    files_ = config_.files ? config_.files : std::make_shared<DiskDataFiles>(dataDir);
    zip_ = config_.zip ? config_.zip : std::make_shared<LibzipExtractor>();
    images_ = config_.images ? config_.images : std::make_shared<LibImageDecoder>();
    settings_.load(config_.contentDir / "settings.json", *log_, content_);
    connectAds();
    notifications_ = config_.notifications ? config_.notifications : std::make_shared<HeadlessNotifications>();
    notifications_->attach(*store_, *clock_, *log_);
    // Services that draw on the screen themselves (house ads, reminder toasts) hand over an
    // overlay of their own.
    if (Overlay* o = notifications_->overlay()) addOverlay(*o);
    addOverlay(toast_);
}

void Engine::connectAds() {
    // The SDK's events reach the game with the next frame's events, never on its own thread.
    std::weak_ptr<AdService> weak = ads_;
    ads_->setPoster([this, weak](Event AdService::*e) {
        post([weak, e] {
            if (auto a = weak.lock()) ((*a).*e).raise();
        });
    });
    if (Overlay* o = ads_->overlay()) addOverlay(*o);
}

Engine::~Engine() {
    // The scene goes first: its last hooks may still post events or use any service.
    scenes_.unload();
}

void Engine::frame(float realDt) {
    // A NaN frame time (a broken clock) counts as no time at all.
    float raw = realDt > 0 ? std::min(realDt, time_.maxDeltaTime) : 0.f;
    time_.unscaledDeltaTime = raw;
    time_.deltaTime = raw * time_.timeScale;
    time_.unscaledTime += raw;
    time_.time += time_.deltaTime;
    ++time_.frameCount;

    input_->poll(inputFrame_);
    if (config_.inputFilter) config_.inputFilter->filter(inputFrame_);
    pointer_.update(inputFrame_);
    // Finished downloads land here, before anything of this frame looks at them.
    http_->poll();
    auto overlays = overlays_;  // one may remove itself
    for (Overlay* o : overlays) o->tick(raw);
    if (!overlays.empty())
        // A touch an overlay takes is gone for the scene; the rest keep their order.
        std::erase_if(inputFrame_.touches, [&](const Touch& t) {
            for (Overlay* o : overlays)
                if (o->touch(t, inputFrame_.screenSize)) return true;
            return false;
        });
    if (Scene* s = scene()) {
        // Keys and pad work the widgets they are bound to, as fingers would.
        keys_.apply(*s, inputFrame_, *log_);
        ui_.dispatch(*s, inputFrame_);
        // Only touches the widgets left alone reach the world.
        WorldPointer::dispatch(*s, inputFrame_);
    }

    std::vector<std::function<void()>> events;
    {
        std::lock_guard lock(eventsMutex_);
        events.swap(events_);
    }
    for (auto& e : events) e();

    Scene* s = scene();
    if (s) {
        s->runStarts();
        // Fixed steps of scaled time; a small tolerance keeps 1/60 s frames from drifting a step.
        time_.fixedAccumulator += time_.deltaTime;
        while (time_.deltaTime > 0 && time_.fixedAccumulator + 1e-5f >= time_.fixedDeltaTime) {
            time_.fixedAccumulator -= time_.fixedDeltaTime;
            time_.fixedTime += time_.fixedDeltaTime;
            s->runFixedUpdate();
            s->system<PhysicsWorld>().step();
        }
        if (time_.fixedAccumulator < 0) time_.fixedAccumulator = 0;
        s->runUpdate(time_.deltaTime);
        s->system<SceneNavigation>().run(time_.deltaTime);
        s->runRoutines();
        s->runLateUpdate();
        s->flushDestroyed();
    }
    scenes_.applyPending();
    if (Scene* shown = scene()) {
        if (renderer_ && presenting_) {
            buildRenderList(renderList_);
            renderer_->draw(renderList_);
        }
        if (audio_ && presenting_) {
            audioBuilder_.build(*shown, audioList_);
            if (config_.tuneAudio) config_.tuneAudio(*this, audioList_);
            audio_->mix(audioList_, raw);
        }
    }
}

void Engine::buildRenderList(RenderList& out) const {
    out.clear();
    out.screenSize = inputFrame_.screenSize;
    out.art = &art_;
    if (Scene* s = scene()) RenderListBuilder::build(*s, out, &ui_, &art_);
    for (Overlay* o : overlays_) o->draw(out);
}

void Engine::onSceneLoaded(Scene& scene) {
    keys_.reset();
    scene.onLoaded();
}
