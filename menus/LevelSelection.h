#pragma once
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "promotion/RewardedRequest.h"

class Registry;

// The level map: played, highest unlocked and video-unlockable markers, picking a level, its
// objective, the rewarded unlock of the next level. The chosen level crosses into the gameplay
// scene through the two process-wide fields. Lives on the map scene's "EventHandling".
class LevelSelection : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    static int current_level;  // layout index 0 to 9
    static int mode;           // 0 for global levels 0 to 9, 10 for 10 to 19

    static constexpr int kLastLevel = 19;
    static constexpr int kRewardedPlacement = 2;

    struct Split {
        int layout;
        int mode;
    };
    // Global level number -> layout index and mode.
    static Split splitLevel(int globalLevel);
    // Stores the split of a global level number into current_level and mode.
    static void selectGlobalLevel(int globalLevel);
    static int globalLevel() { return current_level + mode; }

    // Editor-set.
    std::vector<Ref<GameObject>> dialogues;  // 0 locked, 1 choose a level first, 2 video offer
    AudioClip button_press_clip;
    std::vector<Sprite> played_levels;
    std::vector<Sprite> active_levels;
    std::vector<vec3> map_positions;
    std::vector<Sprite> level_images;
    Ref<Image> level_img_position;
    Ref<Text> level_no;
    Sprite rewardedSprite;
    // On the level card: the bus the player chose in the garage, in its paint.
    Ref<Image> chosen_bus_img;

    // Runtime.
    Ref<GameObject> levels;  // "map"
    Ref<AudioSource> audio_source;
    int level_range = 0;
    bool check = false;
    bool not_default = false;

    void onEnable() override;
    void onDisable() override;
    void start() override;

    void LevelSelect(int value);
    void LevelAndModeSetting(int value);
    void objectiveSet();
    // "Cancel_lock_dialogue", "Cancel_next_dialogue", "Back", "Next", "RewardedCloseButton",
    // "ShowRewardedVideo".
    void ControlsHandling(const std::string& name);
    void GiveReward();

    // "LevelNumber" as stored, held to 0..19 (with an error line when it was outside).
    static int storedLevelNumber(Engine& engine);

private:
    void mapRefresh();
    void showChoice(int level);  // objective picture and "LEVEL : " text
    void moveMap(int level);
    void click();
    GameObject* marker(int i) const;
    void setLook(int i, const std::vector<Sprite>& list);
    void highlight(int i, bool on);
    void dialogue(int i, bool on);
    void showMap(bool on);
    RewardedRequest reward_;
};
