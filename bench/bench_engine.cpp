// One whole engine frame over a scene of N moving trigger colliders, moved by N/10 updating
// components. The field grows with N so the crowd keeps the same density: the cost per collider
// should stay flat.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/BoxCollider.h"

namespace {

// Moves its ten objects round small circles, as traffic and walkers do.
struct Mover : Component {
    std::vector<GameObject*> bodies;
    std::vector<vec3> centres;
    float phase = 0;
    int touches = 0;
    void update(float dt) override {
        phase += dt;
        for (size_t i = 0; i < bodies.size(); ++i) {
            float a = phase + static_cast<float>(i);
            bodies[i]->setPosition(centres[i] + vec3(std::cos(a), 0, std::sin(a)) * 1.5f);
        }
    }
    void onTriggerEnter(Collider&) override { ++touches; }
};

struct World {
    std::unique_ptr<Engine> engine;
    explicit World(int n) {
        EngineConfig cfg;
        cfg.memoryStore = true;
        cfg.echoLog = false;
        engine = std::make_unique<Engine>(cfg);
        engine->scenes().loadFromText(R"({"scene": "bench", "objects": []})", "bench.json", 5);
        Scene& s = *engine->scene();
        Random& rnd = engine->random();
        float side = std::sqrt(static_cast<float>(n)) * 3;  // about one collider per 9 square units
        Mover* mover = nullptr;
        for (int i = 0; i < n; ++i) {
            if (i % 10 == 0) mover = &s.createObject("mover" + std::to_string(i / 10)).addComponent<Mover>();
            GameObject& g = s.createObject("body" + std::to_string(i));
            vec3 c{rnd.range(0.f, side), 0, rnd.range(0.f, side)};
            g.setPosition(c);
            if (i % 2 == 0) {
                auto& b = g.addComponent<BoxCollider>();
                b.isTrigger = true;
                b.size = vec3(1);
            } else {
                auto& sp = g.addComponent<SphereCollider>();
                sp.isTrigger = true;
                sp.radius = 0.5f;
            }
            mover->bodies.push_back(&g);
            mover->centres.push_back(c);
        }
        engine->frame(0.02f);
    }
};

void BM_Frame(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)));
    for (auto _ : state) w.engine->frame(0.02f);  // exactly one fixed step per frame
    state.counters["colliders"] = static_cast<double>(w.engine->scene()->physics().colliderCount());
    state.counters["contacts"] = static_cast<double>(w.engine->scene()->physics().contactCount());
}
BENCHMARK(BM_Frame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
