#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

class Registry;

class GameManager;

// The level's countdown; fails the level at zero and reports the time taken on completion.
class TimeSystem : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    float time = 0;  // seconds left; the authored value is the allotted time where no list gives one
    // Allotted seconds per layout index, for the first group of ten and for the second (rush
    // hour); an empty list leaves `time` as it is.
    std::vector<float> level_times;
    std::vector<float> rush_hour_times;
    float total_time = 0;
    Ref<Text> timer;
    Ref<Text> level_complete_timer;
    Ref<Text> level_complete_timer1;
    std::string timeFormat;
    bool check = false;
    Ref<GameManager> manager;

    // The complete panel's breakdown of the time taken: driving against standing at stations
    // (the bus held in a bay or with its doors open), and the stops made.
    Ref<Text> level_complete_breakdown;
    float station_time = 0;
    int stops = 0;

    void start() override;
    void update(float dt) override;
    void LevelCompleteTime();

    // The allotted time of layout `layout` in group `mode` (0 or 10), or `fallback` when that
    // group's list is empty; a missing or unusable entry gives `fallback` and says why in `error`.
    static float allotted(const std::vector<float>& first, const std::vector<float>& rush, int layout, int mode,
                          float fallback, std::string& error);

    // "m m  : s s" with a blank before the last digit of each number.
    static std::string formatTime(float seconds);

private:
    bool held_ = false;
    bool relaxed_ = false;  // the player's relaxed clock: the countdown at half speed
};
