#pragma once
#include <string>
#include <vector>

#include "menus/notificationData.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/media/AudioSource.h"
#include "menus/DailyRewardReceiver.h"
#include "menus/DailyRewards.h"

class Registry;

class GameObject;
class Text;

// The main menu: play, sound, help, exit dialogue, store links and the daily reward.
class MainMenu : public Component, public DailyRewardReceiver {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    static constexpr int64_t kReminderDelay = 86400;

    std::vector<Ref<GameObject>> main_menu_dialogues;
    AudioClip button_press_clip;
    Ref<AudioSource> audio_source;
    int level_range = 0;
    std::vector<Sprite> sound_on_off_images;
    std::vector<notificationData> notificationString;
    Ref<DailyRewards> dailyRewards;
    // Cash a daily bus is worth when the player owns it already: its garage price, and for the
    // free first bus a sum of its own.
    std::vector<int> bus_values;
    // Says what the last claim gave, until "RewardOk".
    Ref<GameObject> reward_panel;
    Ref<Text> reward_message;

    // An Exit shows an interstitial once a launch at most, and none when the player quit less
    // than kQuitAgainSeconds before (the store keeps when, as "LastQuitTime").
    static constexpr int64_t kQuitAgainSeconds = 60;
    static constexpr int kExitInterstitial = 1;
    static bool exitAdShown;

    void start() override;
    void update(float dt) override;
    void ControlsHandling(const std::string& name);
    void ActiveDeavtivePanels(int index);
    void TutorialHandling();
    void giveDailyReward(int val) override;
    void NotificationCall() override;
    std::string rewardFor(int day) const override;

private:
    void toggleSound();
    void showSoundImage(int entry);
    void openUrl(const std::string& url, const char* what);
    void exitInterstitial();
    bool dailyDismissed_ = false;  // "Later": the panel stays shut for this visit
};
