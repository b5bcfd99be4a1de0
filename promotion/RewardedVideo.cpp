/*
 * Asks for a rewarded video on demand and marks its completion. Completions are heard only between
 * onEnable and onDisable; GiveReward passes each to reward_, which matches it against the request
 * made by showRewardedVideo.
 */
#include "promotion/RewardedVideo.h"

#include "platform/runtime/Engine.h"
#include "platform/core/Ref.h"
#include "platform/services/AdService.h"
#include "promotion/FairPlay.h"
#include "promotion/PluginsInitialization.h"
#include "platform/scene/Registry.h"
#include "promotion/IconInfoCodec.h"
#include "promotion/RewardedRequest.h"

void RewardedVideo::onEnable() { reward_.listen(*this, index, &RewardedVideo::GiveReward); }

void RewardedVideo::onDisable() { reward_.stopListening(*this); }

void RewardedVideo::showRewardedVideo() {
    if (!PluginsInitialization::isPluginInitialized) return;
    // Tested before ask, so a refused show leaves the shared reward flag and request number
    // untouched.
    if (busBeingDriven(scene())) {
        engine().log().info("RewardedVideo: no video while the bus is being driven");
        return;
    }
    reward_.ask(*this, index);
}

void RewardedVideo::GiveReward() { reward_.claim(); }

void RewardedVideo::bind(Registry& r) {
    r.add<RewardedVideo>("RewardedVideo")
        .field("index", &RewardedVideo::index)
        .method("showRewardedVideo", &RewardedVideo::showRewardedVideo)
        .method("GiveReward", &RewardedVideo::GiveReward);
}
