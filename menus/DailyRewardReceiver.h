#pragma once

// What the daily-reward panel calls on a claim; the scene's menu screen implements it.
class DailyRewardReceiver {
public:
    virtual ~DailyRewardReceiver() = default;
    virtual void giveDailyReward(int day) = 0;
    virtual void NotificationCall() = 0;
};
