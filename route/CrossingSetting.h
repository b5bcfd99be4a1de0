#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class Registry;

// The far end of a crossing road: a crossing bus arriving here is swapped for the next bus of
// the pool, which starts again at the entry point.
class CrossingSetting : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<GameObject> reset_position;
    std::vector<Ref<GameObject>> buses;  // the pool; five are used
    int count = 0;                       // the pool bus now crossing; 0 at start, whatever authored

    void start() override;
    void onTriggerEnter(Collider& other) override;

    static constexpr int kPoolSize = 5;
};
