#include "promotion/RewardedVideo.h"

#include "platform/runtime/Engine.h"
#include "platform/core/Ref.h"
#include "platform/services/AdService.h"
#include "promotion/FairPlay.h"
#include "promotion/PluginsInitialization.h"

void RewardedVideo::onEnable() { reward_.listen(*this, index, &RewardedVideo::GiveReward); }

void RewardedVideo::onDisable() { reward_.stopListening(*this); }

void RewardedVideo::showRewardedVideo() {
    if (!PluginsInitialization::isPluginInitialized) return;
    if (busBeingDriven(scene())) {
        engine().log().info("RewardedVideo: no video while the bus is being driven");
        return;
    }
    reward_.ask(*this, index);
}

void RewardedVideo::GiveReward() { reward_.claim(); }
