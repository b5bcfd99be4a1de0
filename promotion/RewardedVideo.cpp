/*
 * Preloads and shows a rewarded video, then marks its reward taken when the completion arrives.
 * The subscription lasts from onEnable to onDisable, and the request number links
 * showRewardedVideo to GiveReward.
 */
#include "promotion/RewardedVideo.h"

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/services/AdService.h"
#include "promotion/FairPlay.h"
#include "promotion/PluginsInitialization.h"

void RewardedVideo::onEnable() {
    if (PluginsInitialization::isPluginInitialized) engine().ads().loadRewardedVideo(index);
    // The preload above repeats on each enable, but a second subscription would deliver every
    // completion twice.
    if (subscribed_) return;
    Ref<RewardedVideo> self(this);
    token_ = engine().ads().rewardedVideoCompleted.subscribe([self] {
        if (RewardedVideo* r = self.get()) r->GiveReward();
    });
    subscribed_ = true;
}

void RewardedVideo::onDisable() {
    if (!subscribed_) return;
    engine().ads().rewardedVideoCompleted.unsubscribe(token_);
    subscribed_ = false;
}

void RewardedVideo::showRewardedVideo() {
    if (!PluginsInitialization::isPluginInitialized) return;
    // Checked before a number is taken, so a refused show leaves another screen's pending request
    // valid.
    if (busBeingDriven(scene())) {
        engine().log().info("RewardedVideo: no video while the bus is being driven");
        return;
    }
    // Armed before asking, so a completion that comes straight back is not lost.
    PluginsInitialization::isRewarded = false;
    request_ = PluginsInitialization::newRewardRequest();
    engine().ads().showRewardedVideo(index);
}

void RewardedVideo::GiveReward() {
    if (request_ == 0 || request_ != PluginsInitialization::lastRewardRequest || PluginsInitialization::isRewarded)
        return;
    // Setting the flag and clearing the number both make a second completion of the same video do
    // nothing.
    PluginsInitialization::isRewarded = true;
    request_ = 0;
}
