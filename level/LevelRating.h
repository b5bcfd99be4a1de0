#pragma once
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class Registry;

class ProgressStore;

// Stars for a completed level and the player's records of each global level: the best time
// ("BestTime" + level, milliseconds taken) and the most stars ("Stars" + level, 1 to 3). One
// star for completing, two with a quarter of the time left, three with 40% left and every bay
// taken the first time (the bus never backed up). Lives on "EventHandling"; cash is not its
// business.
class LevelRating : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    // Editor-set: the complete panel's three star images, lit from the left.
    std::vector<Ref<Image>> stars;
    Sprite star_on;
    Sprite star_off;
    Ref<Text> best_time;      // the record after this run, with the most stars
    Ref<GameObject> new_best;  // shown when this run set the best time

    // Runtime.
    int reverses = 0;  // times the bus began to move backwards this level
    int earned = 0;    // stars of the completed run
    bool record = false;

    void start() override;
    void update(float dt) override;
    // A completion of global level `level` with `left` of `total` seconds left.
    void LevelComplete(int level, float left, float total);

    struct Best {
        int millis = 0;  // 0: none
        int stars = 0;   // 0: none
    };
    // What the store holds for `level`; values that are absent, not numbers, or out of range
    // read as none.
    static Best best(const ProgressStore& store, int level);
    // Keeps a run's time and stars where they beat the record; true when the time did.
    static bool keep(ProgressStore& store, int level, int millis, int stars);
    static int rate(float left, float total, int reverses);
    static std::string bestTimeKey(int level) { return "BestTime" + std::to_string(level); }
    static std::string starsKey(int level) { return "Stars" + std::to_string(level); }

    static constexpr float kTwoStars = 0.25f;
    static constexpr float kThreeStars = 0.4f;

private:
    bool backing_ = false;
};
