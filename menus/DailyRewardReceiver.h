#pragma once
#include <string>

// What the daily-reward panel calls on a claim; the scene's menu screen implements it.
class DailyRewardReceiver {
public:
    virtual ~DailyRewardReceiver() = default;
    virtual void giveDailyReward(int day) = 0;
    virtual void NotificationCall() = 0;
    // What the panel says day `day` pays; empty keeps its own reward names.
    virtual std::string rewardFor(int /*day*/) const { return {}; }
};
