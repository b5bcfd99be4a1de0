#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/services/ManualClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Widget.h"

class Registry;

// Component types a test program's harnesses register beyond the engine's own: each test program
// links exactly one definition (the engine's tests none, the game's tests every game module).
void harnessTypes(Registry& r);

// A headless engine with its own temporary data folder, for tests: load a fixture scene from
// JSON text, step frames or seconds, work sliders and buttons, read the log.
class Harness {
public:
    static constexpr float kFrame = 1.f / 60.f;
    static constexpr uint32_t kSeed = 12345;  // the engine's random source, fixed for repeatable runs

    // `contentDir`: scenes, prefabs and settings; empty means the game's own content folder.
    explicit Harness(const std::filesystem::path& contentDir = {}, std::function<void(Registry&)> extraTypes = {});
    // A test's own component types on top of the program's.
    explicit Harness(std::function<void(Registry&)> extraTypes)
        : Harness(std::filesystem::path{}, std::move(extraTypes)) {}
    // Services, folders or a seed of the test's own, set on the configuration before the engine
    // is made.
    // A data folder set here belongs to the test (kept after the harness, e.g. for a next launch).
    Harness(const std::filesystem::path& contentDir, std::function<void(Registry&)> extraTypes,
            const std::function<void(EngineConfig&)>& configure);
    ~Harness();

    Engine& engine() { return *engine_; }
    Scene& scene();
    const std::filesystem::path& dataDir() const { return dir_; }
    // The engine's clock: it moves only when the test sets or steps it.
    ManualClock& clock() { return *clock_; }
    // The game quits and starts again on the same data folder and clock (a second launch);
    // process-wide statics are the test's to reset. `services` may fill device slots.
    void relaunch(std::function<void(EngineConfig&)> services = {});
    // Services or devices of the test's own in the engine's slots: the engine is made again
    // with them (same data folder and clock), and keeps them at each later relaunch too.
    void useServices(std::function<void(EngineConfig&)> services);

    // Loads a scene from JSON text as build index `index`; a failure fails the test.
    bool load(const std::string& json, int index = 5);
    bool loadBuild(int index);

    void frames(int n, float dt = kFrame);
    void seconds(double s, float dt = kFrame);

    // Lookups that see inactive objects. A missing one fails the test and hands back a
    // stand-in on an inactive object of a scene the engine never runs, so the test goes on
    // instead of crashing (its scene() and engine() still answer).
    GameObject& obj(const std::string& path);
    template <class T>
    T& comp(const std::string& path) {
        if (T* c = obj(path).getComponent<T>()) return *c;
        ADD_FAILURE() << "no " << shortName(typeid(T).name()) << " on " << path;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            return stray().addComponent<T>();
        } else {
            throw std::runtime_error("no stand-in for an abstract or argument-taking component");
        }
    }

    // Player input as a finger gives it, at the widget's place on the screen, delivered at the
    // start of the next frame (which this runs). Each returns whether the widget took it (false
    // when it is hidden, disabled, not interactable or covered by another widget).
    bool press(const std::string& buttonPath);
    bool drag(const std::string& sliderPath, float value);
    bool release(const std::string& sliderPath);
    // A tap on the link of that name in whichever rich text of the scene carries it.
    bool clickLink(const std::string& name);

    // A finger on the screen (pixels, origin top left) as a device reports it, through the same
    // path: overlays, widgets, then the world. `tap` goes down and up in one frame; `touch` sends
    // one event of the same finger. Each runs the frame that delivers it.
    void tap(float x, float y);
    void touch(TouchPhase phase, float x, float y);

    // The engine's scripted input device, for touches, keys and pad events of a test's own.
    ScriptedInput& input();

    const std::vector<std::string>& logLines() { return engine_->log().lines(); }
    const std::vector<std::string>& errorLines() { return engine_->log().errors(); }
    // The error lines that are none of `expected` (lines a scene is known to give headless,
    // such as the promotion button's without downloaded content).
    std::vector<std::string> errorsBut(const std::vector<std::string>& expected) {
        std::vector<std::string> out;
        for (auto& e : engine_->log().errors())
            if (std::find(expected.begin(), expected.end(), e) == expected.end()) out.push_back(e);
        return out;
    }

private:
    static constexpr int kPressFinger = 9;
    static constexpr int kTouchFinger = 0;  // the first finger, which the pointer follows
    static constexpr int kFirstSliderFinger = 10;
    bool took(const Widget* w, UiInput::Action action) const;
    static std::string shortName(const char* mangled);
    template <class W>
    Ref<W> widget(const std::string& path, const char* kind);

    std::vector<std::function<void(EngineConfig&)>> services_;
    EngineConfig config();
    std::filesystem::path dir_;
    bool ownsDir_ = true;
    bool memoryStore_ = false;
    std::function<void(Registry&)> types_;
    std::filesystem::path contentDir_;
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::unique_ptr<Engine> engine_;
    // An inactive object of the stand-ins' scene, made on first need.
    GameObject& stray();
    std::unique_ptr<Scene> strays_;  // after engine_: goes first
    std::map<std::string, int> fingers_;  // slider path -> its finger
};

// Stopwatch over the frames a test steps, for timelines written as "at 6.5 s, pole 2 is green":
// time counts from the stopwatch's creation (or `reset`).
class Timeline {
public:
    explicit Timeline(Harness& h) : h_(h) {}
    void reset() { elapsed_ = 0; }
    // Runs until `t` seconds on the stopwatch.
    void at(double t) {
        h_.seconds(t - elapsed_);
        elapsed_ = t;
    }
    void frames(int n) {
        h_.frames(n);
        elapsed_ += n * Harness::kFrame;
    }
    double elapsed() const { return elapsed_; }

private:
    Harness& h_;
    double elapsed_ = 0;
};
