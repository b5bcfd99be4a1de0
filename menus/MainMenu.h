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

class GameObject;

// The main menu: play, sound, help, exit dialogue, store links and the daily reward.
class MainMenu : public Component, public DailyRewardReceiver {
public:
    static constexpr int64_t kReminderDelay = 86400;

    std::vector<Ref<GameObject>> main_menu_dialogues;
    AudioClip button_press_clip;
    Ref<AudioSource> audio_source;
    int level_range = 0;
    std::vector<Sprite> sound_on_off_images;
    std::vector<notificationData> notificationString;
    Ref<DailyRewards> dailyRewards;

    void start() override;
    void update(float dt) override;
    void ControlsHandling(const std::string& name);
    void ActiveDeavtivePanels(int index);
    void TutorialHandling();
    void giveDailyReward(int val) override;
    void NotificationCall() override;

private:
    void toggleSound();
    void showSoundImage(int entry);
    void openUrl(const std::string& url, const char* what);
};
