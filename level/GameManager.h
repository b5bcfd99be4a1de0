#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "level/FailCause.h"
#include "platform/ui/Widget.h"
#include "promotion/RewardedRequest.h"

class Registry;

class SoundManager;
class TimeSystem;

// The level being played: layout choice, panels under "Dialogues", the driving controls under
// "Controls", level reward and unlock, rewarded double cash, instruction lines and the
// traffic-light indicator. Lives on "EventHandling".
class GameManager : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    // Editor-set.
    std::vector<Ref<GameObject>> levels;
    Ref<GameObject> trafficSignalUI;
    Ref<Text> instructions;
    Ref<GameObject> help_dialogue;
    Ref<Text> txtTotalEarnings;
    Ref<GameObject> doubleCash;
    Ref<GameObject> upgradePanel;
    Ref<Text> fail_cause;  // the failed panel's line naming what failed the level

    Ref<GameObject> next_stop;  // the next-stop board, shown for a while at each announcement
    Ref<Text> next_stop_text;

    // Filled at level start.
    std::vector<Ref<GameObject>> signalLights;
    Ref<GameObject> gameplay_controls;
    Ref<GameObject> gameplay_dialogues;
    Ref<SoundManager> sound_manager;

    void start() override;
    void onEnable() override;
    void onDisable() override;

    // Button commands of the gameplay screen ("Pause", "Resume", "Restart", ...).
    void ControlsHandling(const std::string& name);
    // 1: level complete, 2: level failed; freezes the game.
    void ActivePanel(int index);
    void DeactivePanel(int index);
    // 0: crash into an obstacle, 1: red light passed or another bus hit.
    void ActiveLevelFailCondition(int index);
    // Names the cause on the failed panel; called before ActivePanel(2).
    void showFailCause(FailCause cause);
    // Driving controls shown when `value`; `index` 0 door-open button (and announcement),
    // 1 door-close button, -1 none.
    void controlActiveDeactive(bool value, int index);
    void Instructions(int value);
    // Shows the stop of this route the bus heads for, numbered from 1; nothing after the last.
    void showNextStop();
    void activatingTrafficSignalUI(bool value);
    void activatingSignalLight(int val);
    void showRewardedVideo();
    void giveReward();
    void setTotalEarnings();

    // Reward paid per completed level and per watched video.
    static constexpr int kLevelReward = 5000;
    static constexpr int kVideoReward = 5000;
    static constexpr int kRewardedPlacement = 5;
    static constexpr int kLastLevel = 19;

private:
    int earned_ = 0;  // paid for this level so far: the reward, and the video's double
    GameObject* chosenLayout() const;
    void openHelp();
    void closeHelp();
    Routine textOff();
    GameObject* dialogue(int index) const;
    SoundManager* sound() const;
    RewardedRequest reward_;
    bool help_pause_ = false;  // the help panel holds the level
    int stops_total_ = 0;      // the bays of the chosen layout
    int stops_made_ = 0;
    unsigned next_stop_shown_ = 0;
    Routine nextStopOff(unsigned showing);
};
