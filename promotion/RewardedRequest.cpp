/*
 * Ties a reward to a numbered show request. ask draws a new number from the counter that all
 * screens share and keeps it in request_; claim compares the two when a completion arrives. The
 * reward flag is shared as well: ask clears it and claim sets it.
 */
#include "promotion/RewardedRequest.h"

#include "platform/runtime/Engine.h"
#include "platform/services/AdService.h"
#include "promotion/PluginsInitialization.h"

void RewardedRequest::preload(Component& owner, int placement) {
    if (PluginsInitialization::isPluginInitialized) owner.engine().ads().loadRewardedVideo(placement);
}

void RewardedRequest::subscribe(Component& owner, std::function<void()> fn) {
    token_ = owner.engine().ads().rewardedVideoCompleted.subscribe(std::move(fn));
    subscribed_ = true;
}

void RewardedRequest::stopListening(Component& owner) {
    if (!subscribed_) return;
    owner.engine().ads().rewardedVideoCompleted.unsubscribe(token_);
    subscribed_ = false;
}

bool RewardedRequest::ask(Component& owner, int placement) {
    if (!PluginsInitialization::isPluginInitialized) return false;
    // Armed before asking, so a completion that comes straight back is not lost.
    PluginsInitialization::isRewarded = false;
    request_ = PluginsInitialization::newRewardRequest();
    owner.engine().ads().showRewardedVideo(placement);
    return true;
}

bool RewardedRequest::claim() {
    // If screen A asks as request 1 and B then as 2, A's claim fails because 1 is not 2, while B's
    // succeeds once.
    if (request_ == 0 || request_ != PluginsInitialization::lastRewardRequest || PluginsInitialization::isRewarded)
        return false;
    PluginsInitialization::isRewarded = true;
    request_ = 0;
    return true;
}
