/*
 * Loads a scene from text and drives it through a fixed script of control input, one fixed time
 * step per frame. Each step looks its widget up by path in the current scene and posts the press
 * or drag to the engine just before that frame runs. Slider drags also queue a release for a later
 * frame. The outcome is only whether the load worked.
 */
#include "fuzz/ScenePlay.h"

#include "fuzz/FuzzEntries.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Widget.h"

namespace fuzzing {
namespace {

constexpr int kGameplay = 5;
constexpr float kFrame = 1.f / 60.f;

// Gives an empty Ref when there is no scene or no object at the path, so callers test it before
// use.
template <class W>
Ref<W> widget(Engine& engine, const std::string& path) {
    GameObject* o = engine.scene() ? engine.scene()->findPath(path) : nullptr;
    return o ? Ref<W>(o->getComponent<W>()) : Ref<W>();
}

}  // namespace

bool loadAndPlay(Engine& engine, const std::string& text, int frames) {
    // Errors already logged must not count as the reason for this failure, so only growth of the
    // list does.
    const size_t before = engine.log().errors().size();
    if (!engine.scenes().loadFromText(text, "fuzz.json", kGameplay)) {
        if (engine.log().errors().size() == before) fail("a scene load failed without an error line");
        return false;
    }
    // Throttle, steering, horn, camera, pause and resume, gear and doors, spread over the
    // frames; widgets the scene lacks are skipped.
    const std::string c = "/Canvas/Controls/", d = "/Canvas/Dialogues/";
    const struct {
        int frame;
        const char* path;
        float value;  // < 0: a button press; otherwise drag a slider there, released 6 frames on
    } script[] = {
        {2, "Driving/Speed", 0.6f}, {30, "Top/Horn", -1},         {34, "Driving/Steer", 0.f},
        {44, "Top/Camera", -1},     {48, "Top/Pause", -1},        {52, "Pause/Resume", -1},
        {56, "Top/Help", -1},       {60, "Help/Close", -1},       {64, "Driving/Speed", 1.f},
        {74, "Driving/Gear", 0.f},  {84, "Station/DoorOpen", -1}, {88, "Station/DoorClose", -1},
        {92, "Driving/Speed", 0.f},
    };
    std::vector<std::pair<int, Ref<Slider>>> releases;
    for (int f = 0; f < frames; ++f) {
        for (const auto& step : script) {
            if (step.frame != f) continue;
            // Dialogue steps live under another root: "Pause/Resume" becomes
            // "/Canvas/Dialogues/Pause/Resume", while "Top/Pause" stays under Controls.
            const bool dialogue =
                std::string(step.path).rfind("Pause/", 0) == 0 || std::string(step.path).rfind("Help/", 0) == 0;
            const std::string path = (dialogue ? d : c) + step.path;
            if (step.value < 0) {
                Ref<Button> b = widget<Button>(engine, path);
                engine.post([b] {
                    if (b) b->press();
                });
            } else {
                Ref<Slider> s = widget<Slider>(engine, path);
                const float v = step.value;
                engine.post([s, v] {
                    if (s) s->drag(v);
                });
                // A drag at frame 2 is released at frame 8; a release due at or past `frames` is
                // never posted.
                releases.emplace_back(f + 6, s);
            }
        }
        for (auto& [at, s] : releases)
            if (at == f)
                engine.post([s = s] {
                    if (s) s->release();
                });
        engine.frame(kFrame);
    }
    return true;
}

}  // namespace fuzzing
