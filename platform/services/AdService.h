#pragma once
#include <string>
#include <vector>

#include "platform/core/Event.h"

// The advertising mediation SDK as the game uses it. Calls are fire-and-forget; results come
// back as events on the main loop.
class AdService {
public:
    virtual ~AdService() = default;
    virtual void initialize(bool consent) = 0;
    virtual void registerTestDevice(const std::string& id) = 0;
    virtual void showBanner(int placement) = 0;
    virtual void hideBanner() = 0;
    virtual void showInterstitial(int placement) = 0;
    virtual void loadRewardedVideo(int placement) = 0;
    virtual void showRewardedVideo(int placement) = 0;
    virtual std::string moreGamesUrl() const = 0;
    virtual std::string rateUsUrl() const = 0;

    Event initializationSucceeded;
    Event rewardedVideoCompleted;
};
