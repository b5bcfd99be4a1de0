#pragma once
#include <string>

// What the daily-reward panel calls on a claim; the scene's menu screen implements it.
class DailyRewardReceiver {
public:
    virtual ~DailyRewardReceiver() = default;
    virtual void giveDailyReward(int day) = 0;
    virtual void NotificationCall() = 0;
    // What claiming `day` would give, as the panel says it; empty leaves the panel's own name.
    virtual std::string rewardFor(int /*day*/) const { return {}; }
};
