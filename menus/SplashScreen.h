#pragma once
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class Registry;

// The start-up splash; its object's first child is the loading indicator.
class SplashScreen : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    static constexpr double kWait = 5;
    void EnableLoading();

private:
    Routine loadNext();
};
