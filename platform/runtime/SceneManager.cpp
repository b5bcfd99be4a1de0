#include "platform/runtime/SceneManager.h"

#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/nav/SceneNavigation.h"
#include "platform/scene/PhysicsWorld.h"
#include "platform/scene/SceneLoader.h"

namespace {
// A browser page runs on one thread: there a background load is parsed on the main loop, in the
// first frame that looks for it (a deferred future is never "ready", only "deferred").
#ifdef __EMSCRIPTEN__
constexpr auto kBackground = std::launch::deferred;
#else
constexpr auto kBackground = std::launch::async;
#endif
const char* const kFiles[SceneManager::kSceneCount] = {"0_startup.json",         "1_main_menu.json", "2_garage.json",
                                                       "3_level_selection.json", "4_loading.json",   "5_gameplay.json"};
}

const char* SceneManager::fileName(int index) { return index >= 0 && index < kSceneCount ? kFiles[index] : ""; }

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

SceneManager::~SceneManager() { unload(); }

void SceneManager::unload() {
    if (background_.valid()) background_.wait();
    current_.reset();
}

int SceneManager::currentIndex() const { return current_ ? current_->buildIndex() : -1; }

std::filesystem::path SceneManager::scenePath(int index) const {
    return engine_.config().contentDir / "scenes" / fileName(index);
}

std::filesystem::path SceneManager::prefabDir() const { return engine_.config().contentDir / "prefabs"; }

void SceneManager::loadScene(int index) {
    if (index < 0 || index >= kSceneCount) {
        engine_.log().error("Scene index " + std::to_string(index) + " is not in the build (0 to 5)");
        return;
    }
    pending_ = index;
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int index) {
    auto state = std::make_shared<AsyncLoad>();
    state->index = index;
    if (index < 0 || index >= kSceneCount) {
        engine_.log().error("Scene index " + std::to_string(index) + " is not in the build (0 to 5)");
        state->finished = state->failed = true;
        return state;
    }
    // One background load at a time: a newer request replaces an unfinished one, whose
    // waiters learn that it will not happen.
    if (background_.valid()) background_.wait();
    if (asyncState_) {
        asyncState_->finished = asyncState_->failed = true;
        asyncState_.reset();
    }
    background_ = std::async(kBackground, [path = scenePath(index), dir = prefabDir(), content = engine_.content()] {
        return std::make_shared<ParsedScene>(SceneLoader::parseFile(path, dir, content));
    });
    asyncState_ = state;
    return state;
}

bool SceneManager::loadNow(int index) {
    if (index < 0 || index >= kSceneCount) {
        engine_.log().error("Scene index " + std::to_string(index) + " is not in the build (0 to 5)");
        return false;
    }
    if (!switchTo(SceneLoader::parseFile(scenePath(index), prefabDir(), engine_.content()), index)) return false;
    // A background load still under way would land on top of this scene later: it is off.
    if (asyncState_) {
        asyncState_->finished = asyncState_->failed = true;
        asyncState_.reset();
    }
    return true;
}

bool SceneManager::loadFromText(const std::string& text, const std::string& label, int buildIndex) {
    return switchTo(SceneLoader::parse(text, label, prefabDir(), engine_.content()), buildIndex);
}

bool SceneManager::switchTo(const ParsedScene& parsed, int index) {
    // Everything is built and checked before the old scene goes, so a broken file leaves the
    // game where it was.
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error;
    if (!SceneLoader::prepare(engine_.registry(), parsed, roots, error)) {
        engine_.log().error("Scene load failed: " + error);
        return false;
    }
    std::vector<std::unique_ptr<GameObject>> keep;
    if (current_) keep = current_->takePersistentRoots();
    current_.reset();
    current_ = std::make_unique<Scene>(engine_, index, parsed.name);
    // The systems every scene carries, in place before any object arrives.
    current_->addSystem(std::make_unique<PhysicsWorld>());
    current_->addSystem(std::make_unique<SceneNavigation>(*current_));
    for (auto& k : keep) current_->adoptKept(std::move(k));
    current_->adoptRoots(std::move(roots));
    engine_.onSceneLoaded(*current_);
    return true;
}

void SceneManager::applyPending() {
    if (asyncState_ && background_.valid() &&
        background_.wait_for(std::chrono::seconds(0)) != std::future_status::timeout) {
        std::shared_ptr<ParsedScene> parsed = background_.get();
        auto state = std::move(asyncState_);
        state->failed = !switchTo(*parsed, state->index);
        state->finished = true;
        pending_ = -1;  // the background load wins over a plain load asked for in the same frame
        return;
    }
    if (pending_ >= 0) {
        int index = pending_;
        pending_ = -1;
        loadNow(index);
    }
}
