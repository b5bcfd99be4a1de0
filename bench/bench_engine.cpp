// One whole engine frame over a scene of N moving trigger colliders, moved by N/10 updating
// components, and over a quiet one where most colliders stand still. The field grows with N so
// the crowd keeps the same density: the cost per collider should stay flat.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/PhysicsWorld.h"
#include "platform/scene/SphereCollider.h"
#include "platform/runtime/SceneManager.h"

namespace {

// Moves its ten objects round small circles, as traffic and walkers do, and counts the trigger
// enters its colliders get.
struct Mover : Component {
    std::vector<GameObject*> bodies;
    std::vector<vec3> centres;
    float phase = 0;
    long touches = 0;
    void update(float dt) override {
        phase += dt;
        for (size_t i = 0; i < bodies.size(); ++i) {
            float a = phase + static_cast<float>(i);
            bodies[i]->setPosition(centres[i] + vec3(std::cos(a), 0, std::sin(a)) * 1.5f);
        }
    }
};

// Events go to the collider's own object; these pass enters on to the mover of their object,
// as a game's body would tell its owner.
template <class Base>
struct Counting : Base {
    Mover* owner = nullptr;
    void onTriggerEnter(Collider&) override {
        if (owner) ++owner->touches;
    }
};

struct World {
    std::unique_ptr<Engine> engine;
    std::vector<Mover*> movers;
    // `n` trigger colliders, half unit boxes, half spheres, about one per 9 square units; the
    // first `moving` of them are moved, the rest stand still.
    World(int n, int moving) {
        EngineConfig cfg;
        cfg.memoryStore = true;
        cfg.echoLog = false;
        engine = std::make_unique<Engine>(cfg);
        engine->scenes().loadFromText(R"({"scene": "bench", "objects": []})", "bench.json", 5);
        Scene& s = *engine->scene();
        Random& rnd = engine->random();
        float side = std::sqrt(static_cast<float>(n)) * 3;
        Mover* mover = nullptr;
        for (int i = 0; i < n; ++i) {
            const bool moves = i < moving;
            if (moves && i % 10 == 0) {
                mover = &s.createObject("mover" + std::to_string(i / 10)).addComponent<Mover>();
                movers.push_back(mover);
            }
            GameObject& g = s.createObject("body" + std::to_string(i));
            vec3 c{rnd.range(0.f, side), 0, rnd.range(0.f, side)};
            g.setPosition(c);
            if (i % 2 == 0) {
                auto& b = g.addComponent<Counting<BoxCollider>>();
                b.isTrigger = true;
                b.size = vec3(1);
                b.owner = moves ? mover : nullptr;
            } else {
                auto& sp = g.addComponent<Counting<SphereCollider>>();
                sp.isTrigger = true;
                sp.radius = 0.5f;
                sp.owner = moves ? mover : nullptr;
            }
            if (moves) {
                mover->bodies.push_back(&g);
                mover->centres.push_back(c);
            }
        }
        engine->frame(0.02f);
    }
    long touches() const {
        long t = 0;
        for (Mover* m : movers) t += m->touches;
        return t;
    }
};

void run(benchmark::State& state, World& w) {
    const long before = w.touches();
    for (auto _ : state) w.engine->frame(0.02f);  // exactly one fixed step per frame
    auto& phys = w.engine->scene()->system<PhysicsWorld>();
    state.counters["colliders"] = static_cast<double>(phys.colliderCount());
    state.counters["contacts"] = static_cast<double>(phys.contactCount());
    // Trigger enters the movers' colliders got (each new pair counts once on each side).
    state.counters["enters_per_frame"] =
        benchmark::Counter(static_cast<double>(w.touches() - before), benchmark::Counter::kAvgIterations);
}

// Every collider moves every frame.
void BM_Frame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World w(n, n);
    run(state, w);
}
BENCHMARK(BM_Frame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A quiet city: N static triggers (bays, zones, stop lines) and 100 that move among them.
void BM_FrameQuiet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World w(n + 100, 100);
    run(state, w);
}
BENCHMARK(BM_FrameQuiet)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
