#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Registry;

class GameManager;

// Goal trigger of a drop-off station: leaving passengers stop here, facing its direction.
class DropPassenger : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    int count = 0;  // passengers arrived; one trigger per station, never reset
    Ref<GameManager> manager;

    void start() override;
    void onTriggerEnter(Collider& other) override;
};
