// One frame of the gameplay scene's layout 0 while the bus stands at the first station with its
// doors open and N passengers walk over the pavement to the doors. The shipped scene is loaded
// with its first crowd replaced by N passengers on a grid (the same grid for every N, filled
// row by row from the back of the pavement), so the cost per walker should stay about flat.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/GameTypes.h"
#include "level/MotorController.h"
#include "menus/LevelSelection.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/nav/SceneNavigation.h"
#include "platform/scene/Registry.h"
#include "platform/runtime/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Widget.h"

namespace {

constexpr float kDt = 1.f / 60.f;
// Walkers start at least 3.4 units from a door and are put back before any of them gets there.
constexpr int kFramesPerWalk = 60;

Json* childNamed(Json& parent, const std::string& name) {
    if (!parent.contains("children")) return nullptr;
    for (auto& c : parent["children"])
        if (c.value("name", "") == name) return &c;
    return nullptr;
}

Json* rootNamed(Json& doc, const std::string& name) {
    for (auto& o : doc["objects"])
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

// The scene text with `n` waiting passengers at the first station and a clock that never runs out.
std::string sceneWithCrowd(int n, std::string& error) {
    const auto file = std::filesystem::path(BUSGAME_CONTENT_DIR) / "scenes" / SceneManager::fileName(5);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    Json doc = Json::parse(text.str(), nullptr, false, true);
    if (doc.is_discarded()) return error = "cannot read " + file.string(), "";

    Json* level = rootNamed(doc, "Level0");
    Json* waiting = level ? childNamed(*level, "Waiting") : nullptr;
    Json* crowd = waiting ? childNamed(*waiting, "AtPick1") : nullptr;
    Json* events = rootNamed(doc, "EventHandling");
    if (!crowd || !events) return error = "the scene has no Level0/Waiting/AtPick1 or EventHandling", "";

    // In the station's frame: pavement x 0..12 (road side at 0), z -20..12; doors near x 1.6.
    Json grid = Json::array();
    for (int i = 0; i < n; ++i) {
        float x = 5.f + 1.5f * static_cast<float>(i % 5);
        float z = -19.f + 1.5f * static_cast<float>(i / 5);
        grid.push_back({{"prefab", "passenger"},
                        {"name", "P" + std::to_string(i)},
                        {"position", {x, 0, z}},
                        {"overrides", {{"", {{"components", {{"CivilianMove", {{"is_second_door", i % 2 == 1}}}}}}}}}});
    }
    *crowd = Json{{"name", "AtPick1"},
                  {"position", (*crowd)["position"]},
                  {"rotation", (*crowd)["rotation"]},
                  {"children", grid}};
    for (auto& c : (*events)["components"])
        if (c.value("type", "") == "TimeSystem") {
            c["time"] = 1e9;
            c["level_times"] = Json::array();
            c["rush_hour_times"] = Json::array();
        }
    return doc.dump();
}

struct Level {
    std::unique_ptr<Engine> engine;
    std::vector<std::pair<Ref<GameObject>, vec3>> walkers;  // weak: a boarded one reads empty
    std::string error;

    explicit Level(int n) {
        EngineConfig cfg;
        cfg.memoryStore = true;
        cfg.echoLog = false;
        configureGame(cfg);
        engine = std::make_unique<Engine>(cfg);
        LevelSelection::current_level = 0;
        LevelSelection::mode = 0;
        std::string text = sceneWithCrowd(n, error);
        if (!error.empty()) return;
        if (!engine->scenes().loadFromText(text, "5_gameplay.json", 5)) {
            error = engine->log().errors().empty() ? "scene did not load" : engine->log().errors().back();
            return;
        }
        Scene& s = *engine->scene();
        GameObject* bus = s.findPath("/Bus");
        GameObject* bay = s.findPath("/Level0/Stations/Pick1/Marker/Bay");
        GameObject* open = s.findPath("/Canvas/Controls/Station/DoorOpen");
        GameObject* crowd = s.findPath("/Level0/Waiting/AtPick1");
        if (!bus || !bay || !open || !crowd) {
            error = "layout 0 is missing the bus, the first bay, the door button or the crowd";
            return;
        }
        MotorController* motor = bus->getComponent<MotorController>();
        if (!motor) {
            error = "the bus has no MotorController";
            return;
        }
        // The bus starts in the first bay, as a layout's start position would put it; after the
        // first frame, since the bus spawn places the chosen bus at its start.
        engine->frame(kDt);
        motor->placeNear(bay->position());
        for (int i = 0; i < 30 && !open->activeInHierarchy(); ++i) engine->frame(kDt);
        if (!open->activeInHierarchy()) {
            error = "the first bay did not take the stop";
            return;
        }
        for (auto& p : crowd->children()) walkers.emplace_back(p.get(), p->position());
        Ref<Button> button = open->getComponent<Button>();
        engine->post([button] {
            if (button) button->press();
        });
        engine->frame(kDt);
    }

    void walkAgain() {
        for (auto& [p, start] : walkers)
            if (p) p->setPosition(start);
    }
};

void BM_LevelFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Level level(n);
    if (!level.error.empty()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        if (++frame == kFramesPerWalk) {
            state.PauseTiming();
            level.walkAgain();
            frame = 0;
            state.ResumeTiming();
        }
        level.engine->frame(kDt);
    }
    level.engine->frame(kDt);  // untimed: make sure the last put-back is walked from
    GameObject* crowd = level.engine->scene()->findPath("/Level0/Waiting/AtPick1");
    const size_t left = crowd ? crowd->childCount() : 0;
    if (static_cast<int>(left) != n) {
        state.SkipWithError("walkers boarded during the run: the grid is too close to the doors");
        return;
    }
    int moving = 0;
    for (auto& [p, start] : level.walkers)
        if (p) moving += glm::distance(p->position(), start) > 1e-3f ? 1 : 0;
    state.counters["walkers"] = static_cast<double>(left);
    state.counters["moving"] = moving;
    state.counters["errors"] = static_cast<double>(level.engine->log().errors().size());
}
BENCHMARK(BM_LevelFrame)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The shipped scene with a clock that never runs out.
std::string sceneWithEndlessClock(std::string& error) {
    const auto file = std::filesystem::path(BUSGAME_CONTENT_DIR) / "scenes" / SceneManager::fileName(5);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    Json doc = Json::parse(text.str(), nullptr, false, true);
    Json* events = doc.is_discarded() ? nullptr : rootNamed(doc, "EventHandling");
    if (!events) return error = "cannot read " + file.string(), "";
    for (auto& c : (*events)["components"])
        if (c.value("type", "") == "TimeSystem") {
            c["time"] = 1e9;
            c["level_times"] = Json::array();
            c["rush_hour_times"] = Json::array();
        }
    return doc.dump();
}

// BM_LayoutFrame/L/M: one whole frame of layout L in group M (0, or 10 for rush hour) with all
// its traffic under way (junction cycles, AI cars on their loops, crossing buses) while the bus
// waits at its depot. Layout 9 is the largest (most junctions, crossings, turns and stops), and
// busiest at rush hour; it should cost at most twice layout 0's frame.
void BM_LayoutFrame(benchmark::State& state) {
    std::string error;
    const std::string text = sceneWithEndlessClock(error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    EngineConfig cfg;
    cfg.memoryStore = true;
    cfg.echoLog = false;
    configureGame(cfg);
    Engine engine(cfg);
    LevelSelection::current_level = static_cast<int>(state.range(0));
    LevelSelection::mode = static_cast<int>(state.range(1));
    if (!engine.scenes().loadFromText(text, "5_gameplay.json", 5)) {
        state.SkipWithError("the gameplay scene did not load");
        return;
    }
    // Cars on their way and a crossing bus recycled before timing starts.
    for (int i = 0; i < 300; ++i) engine.frame(kDt);
    if (!engine.log().errors().empty()) {
        state.SkipWithError(engine.log().errors().front().c_str());
        return;
    }
    for (auto _ : state) engine.frame(kDt);
    Scene& scene = *engine.scene();
    int cars = 0;
    for (GameObject* o : scene.findAllWithTag("Traffic"))
        if (o->name() != "Trigger" && o->name() != "CarStop") ++cars;
    state.counters["objects"] = static_cast<double>(scene.objectCount());
    state.counters["cars"] = cars;
    state.counters["agents"] = static_cast<double>(scene.system<SceneNavigation>().world().agentCount());
}
BENCHMARK(BM_LayoutFrame)
    ->Args({0, 0})
    ->Args({9, 0})
    ->Args({0, 10})
    ->Args({9, 10})
    ->ArgNames({"layout", "mode"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

#if __has_include("TrafficBench.inc")
#include "TrafficBench.inc"
#endif

BENCHMARK_MAIN();
