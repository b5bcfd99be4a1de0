#pragma once
#include <string>
#include <vector>

#include "menus/BusSpecifications.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "promotion/RewardedRequest.h"

class Registry;

// The garage: browse the five buses, buy one, buy its upgrade, earn cash with a rewarded video,
// and move on with the bus on show. Lives on the garage's "EventHandling".
class BusSelection : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    static constexpr int kBusCount = 5;
    static constexpr int kRewardedPlacement = 2;
    static constexpr int kVideoReward = 500;
    static constexpr float kUpgradeBonus = 0.2f;
    static constexpr float kBarEase = 0.1f;  // of the remaining way, per frame

    // Editor-set (bus_select: the starting value).
    int bus_select = 0;
    std::vector<Ref<GameObject>> lock_imges;
    std::vector<Sprite> bus_sprites;
    std::vector<Sprite> bus_spritesUpdated;
    std::vector<int> busPrice;
    std::vector<int> upgradePrice;
    Ref<Image> bus_img;
    Ref<GameObject> buyButton;
    Ref<GameObject> next_btn;
    Ref<GameObject> upgradeButton;
    Ref<GameObject> busUpgradePanel;
    Ref<Text> txtCurrentCash;
    Ref<Text> txtUpgradeCurrentCash;
    Ref<Text> txtBusPrice;
    Ref<Text> txtUpgradePrice;
    std::vector<Ref<Image>> fillerImages;
    std::vector<BusSpecifications> specifications;
    AudioClip button_press_clip;
    // What the last refused purchase lacked, on the garage and on the upgrade panel.
    Ref<Text> txtMessage;
    Ref<Text> txtUpgradeMessage;
    // One mark per bus in the row under the picture, shown under the bus on show.
    std::vector<Ref<GameObject>> selected_marks;

    // Runtime.
    Ref<AudioSource> audio_source;

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update(float dt) override;

    // 0: next bus, 1: previous bus, both wrapping round.
    void BusChange(int index);
    void BusSelect(int bus_number);
    void buyBus();
    // true opens the upgrade panel, false closes it.
    void upgradePanelClose(bool val);
    void upgradeBus();
    void showRewardedVideo();
    // "Back", "Next".
    void ControlsHandling(const std::string& name);

    void setCurrentCash(int val);
    void BusChangeSetting();
    void unlockBus(int val);
    // True once bus `val` is upgraded (its key reads "Upgraded").
    bool isUpgraded(int val) const;
    void GiveReward();

private:
    bool owned(int val) const;
    // Entry `bus_select` of a per-bus price list; false (with an error line) when it is missing.
    bool priceOf(const std::vector<int>& list, const char* name, int& price) const;
    void spend(int price);
    void click();
    void showPrice();
    void say(const std::string& text);
    RewardedRequest reward_;
};
