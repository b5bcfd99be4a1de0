#pragma once
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "promotion/RewardedRequest.h"

class Registry;

// A rewarded-video placement. Its handler only marks the reward taken, and only for a video it
// asked for itself: a completion meant for another screen (or none) is left to that screen.
class RewardedVideo : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    int index = 0;

    void onEnable() override;
    void onDisable() override;
    void showRewardedVideo();
    void GiveReward();

private:
    RewardedRequest reward_;
};
