#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"

class ProgressStore;
class AdService;
class UrlOpener;
#include "platform/services/Settings.h"
class Scene;

struct EngineConfig {
    std::filesystem::path contentDir = BUSGAME_CONTENT_DIR;
    // Where the progress store lives; empty means the desktop's data folder.
    std::filesystem::path dataDir;
    bool memoryStore = false;  // tests that need no file
    uint32_t seed = 1;
    bool echoLog = true;
};

// Owns every service and the current scene, and runs frames in the fixed order the game relies on:
// UI events, start, fixed steps with trigger contacts, update, due waits, late update,
// end-of-frame destruction and scene switch, render.
class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const { return config_; }
    Log& log() { return log_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    ProgressStore& store() { return *store_; }
    AdService& ads() { return *ads_; }
    UrlOpener& urls() { return *urls_; }
    Settings& settings() { return settings_; }
    // Swaps a service for another implementation (the desktop build, tests).
    void setAds(std::unique_ptr<AdService> a);
    void setUrls(std::unique_ptr<UrlOpener> u);
    SceneManager& scenes() { return scenes_; }
    Scene* scene() const { return scenes_.current(); }

    // Negative or NaN freezes the game; the cap keeps the fixed steps of one frame bounded.
    static constexpr float kMaxTimeScale = 100;
    float timeScale() const { return time_.timeScale; }
    void setTimeScale(float s) { time_.timeScale = s > 0 ? std::min(s, kMaxTimeScale) : 0; }

    // Queued input and UI events run first in the next frame.
    void post(std::function<void()> event) { events_.push_back(std::move(event)); }

    // One whole frame; `realDt` is the measured (or, headless, the fixed) frame time.
    void frame(float realDt);

    // Called by the scene manager once a new scene is in place (navigation mesh, hooks).
    void onSceneLoaded(Scene& scene);
    // Renderer hook for the desktop build; headless leaves it empty.
    std::function<void(Scene&)> render;

private:
    EngineConfig config_;
    Log log_;
    Time time_;
    Random random_;
    std::unique_ptr<ProgressStore> store_;
    std::unique_ptr<AdService> ads_;
    std::unique_ptr<UrlOpener> urls_;
    Settings settings_;
    SceneManager scenes_;
    std::vector<std::function<void()>> events_;
};
