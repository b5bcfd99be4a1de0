#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Registry;

class Text;
class DailyRewardReceiver;

// The daily-reward panel and its bookkeeping in the progress store ("LastRewardTime",
// "LastReward", "DebugTime"). Days run 1..days: the first claim is day 1; after a claim nothing
// for 24 hours; from 24 up to 48 hours the next day (after the last day, day 1 again); from
// 48 hours on, day 1. Elapsed time is measured in UTC, so a time-zone change moves nothing; a
// stored time that cannot be read, or one in the future (the clock was set back), counts as no
// claim, so the reward is never locked for good.
class DailyRewards : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    static constexpr int64_t kDay = 24 * 3600;

    int days = 5;
    std::vector<std::string> rewardNames;  // shown per day, 1-based days at index day-1
    Ref<Text> dayLabel;                    // "Day N" with what it pays

    void onEnable() override;
    void update(float dt) override;

    // Whether a day can be claimed now, and which.
    bool readyToClaim() const { return availableDay() > 0; }
    int availableDay() const;
    // Bound to the panel's claim button.
    void Claim() { claim(); }
    // False (and nothing paid) when no day is available.
    bool claim();

    // "2026-01-01T09:30:00.0000000+01:00": local time with seven fractional digits and the
    // offset. Parsing accepts 0 to 7 fractional digits and "Z"; false on anything else.
    static std::string formatTime(int64_t utcSeconds, int offsetSeconds);
    static bool parseTime(const std::string& text, int64_t& utcSeconds);

private:
    int64_t now() const;
    void refreshLabel();
    void findReceiver();
    Ref<Component> receiver_;
};
