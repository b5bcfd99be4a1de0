#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

// A headless engine with its own temporary data folder, for tests: load a fixture scene from
// JSON text, step frames or seconds, work sliders and buttons, read the log.
class Harness {
public:
    static constexpr float kFrame = 1.f / 60.f;

    Harness();
    ~Harness();

    Engine& engine() { return *engine_; }
    Scene& scene();
    const std::filesystem::path& dataDir() const { return dir_; }

    // Loads a scene from JSON text as build index `index`; a failure fails the test.
    bool load(const std::string& json, int index = 5);
    bool loadBuild(int index);

    void frames(int n, float dt = kFrame);
    void seconds(double s, float dt = kFrame);

    // Lookups that see inactive objects; a missing one fails the test.
    GameObject& obj(const std::string& path);
    template <class T>
    T& comp(const std::string& path) {
        T* c = obj(path).getComponent<T>();
        if (!c) ADD_FAILURE() << "no such component on " << path;
        return *c;
    }

    // Player input, delivered at the start of the next frame (which this runs).
    void press(const std::string& buttonPath);
    void drag(const std::string& sliderPath, float value);
    void release(const std::string& sliderPath);

    const std::vector<std::string>& logLines() { return engine_->log().lines(); }
    const std::vector<std::string>& errorLines() { return engine_->log().errors(); }

private:
    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
};
