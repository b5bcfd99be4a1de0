#pragma once
#include "platform/core/Component.h"

// Tracks the ad SDK's readiness; the reward flag guards every rewarded video.
class PluginsInitialization : public Component {
public:
    static bool isPluginInitialized;
    static bool isRewarded;
};
