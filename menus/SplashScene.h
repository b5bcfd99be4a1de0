#pragma once
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

// A short splash that moves on by itself.
class SplashScene : public Component {
public:
    static constexpr double kWait = 1.5;
    void start() override;

private:
    Routine loadNext();
};
