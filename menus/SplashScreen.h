#pragma once
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

// The start-up splash; its object's first child is the loading indicator.
class SplashScreen : public Component {
public:
    static constexpr double kWait = 5;
    void EnableLoading();

private:
    Routine loadNext();
};
