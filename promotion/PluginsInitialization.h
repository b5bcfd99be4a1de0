#pragma once
#include "platform/core/Component.h"
#include "platform/core/Event.h"

class Registry;

// Tracks the ad SDK's readiness; the reward flag guards every rewarded video. Lives on a
// persistent object, so a success that arrives after the start-up scene is gone still lands.
class PluginsInitialization : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    static bool isPluginInitialized;
    static bool isRewarded;
    // Numbers the rewarded-video show requests: only the screen holding the latest one may
    // take its completion, so no screen is paid for a video another screen asked for.
    static int lastRewardRequest;
    static int newRewardRequest() { return ++lastRewardRequest; }

    void awake() override;
    void onAdsInitialization();

private:
    bool subscribed_ = false;
};
