#pragma once
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class Registry;

// A short splash that moves on by itself.
class SplashScene : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    static constexpr double kWait = 1.5;
    void start() override;

private:
    Routine loadNext();
};
