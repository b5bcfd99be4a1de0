#pragma once
#include "platform/core/Component.h"
#include "platform/core/Event.h"

// Tracks the ad SDK's readiness; the reward flag guards every rewarded video. Lives on a
// persistent object, so a success that arrives after the start-up scene is gone still lands.
class PluginsInitialization : public Component {
public:
    static bool isPluginInitialized;
    static bool isRewarded;

    void awake() override;
    void onAdsInitialization();

private:
    bool subscribed_ = false;
};
