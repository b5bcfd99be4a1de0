#pragma once
#include <filesystem>
#include <future>
#include <memory>
#include <string>

class Engine;
class Scene;
struct ParsedScene;

// Progress of a background scene load; the switch itself happens on the main loop.
struct AsyncLoad {
    int index = -1;
    bool finished = false;  // the scene is switched (or the load failed)
    bool failed = false;
    bool done() const { return finished; }
};

// The six scenes by build index; loads replace the current scene at the end of the frame.
class SceneManager {
public:
    static constexpr int kSceneCount = 6;
    static const char* fileName(int index);  // e.g. "5_gameplay.json"

    explicit SceneManager(Engine& engine);
    ~SceneManager();

    Scene* current() const { return current_.get(); }
    int currentIndex() const;

    // Switches at the end of this frame. An index outside 0..5 is logged and ignored.
    void loadScene(int index);
    // Parses the file off the main loop, then switches at the end of the frame it is ready in.
    std::shared_ptr<AsyncLoad> loadSceneAsync(int index);
    // Immediate load, for start-up and tests. False (and the old scene kept) on error.
    bool loadNow(int index);
    // A scene from JSON text (tests and tools), immediately.
    bool loadFromText(const std::string& text, const std::string& label, int buildIndex);

    // Drops the current scene (engine shutdown), after any background parse has finished.
    void unload();

    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    // End of frame: carry out a pending switch.
    void applyPending();

private:
    bool switchTo(const ParsedScene& parsed, int index);
    std::filesystem::path scenePath(int index) const;
    std::filesystem::path prefabDir() const;

    Engine& engine_;
    std::unique_ptr<Scene> current_;
    int pending_ = -1;
    std::future<std::shared_ptr<ParsedScene>> background_;
    std::shared_ptr<AsyncLoad> asyncState_;
    bool quit_ = false;
};
