/*
 * Routes the menu's named buttons to panels, links, sound and scenes, and pays out the daily
 * reward. main_menu_dialogues is addressed by position: 0 is the main panel, 1 opens on Exit and 2
 * on Help, all switched through ActiveDeavtivePanels. update polls the daily rewards to show or
 * hide their panel; rewardFor describes a day's reward and giveDailyReward pays it, so the two
 * must agree. Sound, cash, buses and the last quit time live in the progress store, while
 * exitAdShown is static and outlasts the scene.
 */
#include "menus/MainMenu.h"

#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/AdService.h"
#include "platform/services/NotificationService.h"
#include "platform/services/ProgressStore.h"
#include "platform/services/UrlOpener.h"
#include "platform/services/Clock.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "promotion/PluginsInitialization.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/DailyRewardReceiver.h"
#include "menus/DailyRewards.h"
#include "menus/MenuRecordCodecs.h"
#include "platform/media/AudioSource.h"
#include "route/TutorialHandling.h"

bool MainMenu::exitAdShown = false;

namespace {
std::string cash(int amount) { return "$" + std::to_string(amount); }
}  // namespace

void MainMenu::start() {
    GameObject* cam = scene().findWithTag("MainCamera");
    audio_source = cam ? cam->getComponent<AudioSource>() : nullptr;
    level_range = engine().store().getInt("LevelNumber");
    if (engine().store().getInt("Sound") == 1) {
        if (AudioSource* a = audio_source.get()) a->mute = true;
        showSoundImage(1);
    }
    ActiveDeavtivePanels(0);
    TutorialHandling();
}

void MainMenu::update(float) {
    DailyRewards* rewards = dailyRewards.get();
    if (!rewards) return;
    // The check sits in the menu, so it does not depend on the rewards object being switched on.
    // setActive is called only when the state differs from the wanted one.
    const bool ready = rewards->readyToClaim() && !dailyDismissed_;
    if (rewards->gameObject().activeSelf() != ready) rewards->gameObject().setActive(ready);
}

void MainMenu::ControlsHandling(const std::string& name) {
    if (AudioSource* a = audio_source.get()) a->playOneShot(button_press_clip);
    Engine& e = engine();
    if (name == "Exit") {
        ActiveDeavtivePanels(1);
        exitInterstitial();
    } else if (name == "Exit_Yes") {
        // Written before quitting, so that exitInterstitial can measure the gap on the next
        // launch.
        e.store().setString("LastQuitTime", std::to_string(e.clock().utcNowSeconds()));
        e.scenes().quit();
    } else if (name == "Later") {
        // Without this flag update would open the panel again on the next frame, as the reward is
        // still ready to claim.
        dailyDismissed_ = true;
        if (DailyRewards* r = dailyRewards.get()) r->gameObject().setActive(false);
    } else if (name == "RewardOk") {
        if (GameObject* p = reward_panel.get()) p->setActive(false);
    } else if (name == "Exit_No")
        ActiveDeavtivePanels(0);
    else if (name == "Moreapp")
        openUrl(e.ads().moreGamesUrl(), "more games");
    else if (name == "RateUs")
        openUrl(e.ads().rateUsUrl(), "rate us");
    else if (name == "Play")
        e.scenes().loadScene(e.scenes().currentIndex() + 1);
    else if (name == "Help")
        ActiveDeavtivePanels(2);
    else if (name == "Close")
        ActiveDeavtivePanels(0);
    else if (name == "Game1")
        openUrl(e.settings().get("game1Url"), "Game1");
    else if (name == "Game2")
        openUrl(e.settings().get("game2Url"), "Game2");
    else if (name == "Game3")
        openUrl(e.settings().get("game3Url"), "Game3");
    else if (name == "Sound")
        toggleSound();
}

void MainMenu::openUrl(const std::string& url, const char* what) {
    if (!engine().urls().open(url))
        engine().log().error(std::string("MainMenu: cannot open the ") + what + " address \"" + url + "\"");
}

// A stored 1 turns to 0 and unmutes; a 0, or a stray 5, turns to 1 and mutes. The choice is saved
// and the picture changed even when there is no audio source.
void MainMenu::toggleSound() {
    ProgressStore& store = engine().store();
    AudioSource* a = audio_source.get();
    // Only 0 and 1 are ever written; anything else read from the store counts as sound on.
    const bool muted = store.getInt("Sound") == 1;
    if (a) a->mute = !muted;
    const int s = muted ? 0 : 1;
    store.setInt("Sound", s);
    showSoundImage(s);
}

// The sound button is child 1 of the main panel; entry picks its picture, 0 for sound on and 1 for
// muted. A missing panel, image or list entry leaves the picture alone.
void MainMenu::showSoundImage(int entry) {
    GameObject* panel = main_menu_dialogues.empty() ? nullptr : main_menu_dialogues[0].get();
    GameObject* button = panel ? panel->child(1) : nullptr;
    Image* img = button ? button->getComponent<Image>() : nullptr;
    if (img && entry >= 0 && static_cast<size_t>(entry) < sound_on_off_images.size())
        img->sprite = sound_on_off_images[entry];
}

// Opens the panel at index and closes the others before the last: with four entries, index 1
// closes 0 and 2 and leaves 3 alone. Comparing i + 1 keeps an empty list from wrapping round, as
// size() - 1 would.
void MainMenu::ActiveDeavtivePanels(int index) {
    // The last entry is never switched here.
    for (size_t i = 0; i + 1 < main_menu_dialogues.size(); ++i)
        if (GameObject* p = main_menu_dialogues[i].get()) p->setActive(static_cast<int>(i) == index);
}

// With level_range at 0 the help panel is left as it is; for other values it is closed.
void MainMenu::TutorialHandling() {
    if (level_range != 0 && main_menu_dialogues.size() > 2)
        if (GameObject* help = main_menu_dialogues[2].get()) help->setActive(false);
}

void MainMenu::exitInterstitial() {
    // Once a launch, and not for a player who has just quit and come back to quit again.
    if (exitAdShown || !PluginsInitialization::isPluginInitialized) return;
    long long last = 0;
    const std::string stored = engine().store().getString("LastQuitTime");
    // Builds the number digit by digit. A character that is not a digit, or a value that has
    // already reached the limit, sets it back to 0, so the sum cannot overflow.
    for (char c : stored) last = c >= '0' && c <= '9' && last < 1000000000000LL ? last * 10 + (c - '0') : 0;
    const int64_t now = engine().clock().utcNowSeconds();
    // A quit at 1000 followed by an Exit at 1059 shows no ad; at 1060 it may. now >= last matters
    // when the clock was set back, since a negative gap would otherwise count as under
    // kQuitAgainSeconds.
    if (!stored.empty() && now >= last && now - last < kQuitAgainSeconds) return;
    // Set only when an ad is about to be requested, so an exit turned away above does not use up
    // the launch's one chance.
    exitAdShown = true;
    engine().ads().showInterstitial(kExitInterstitial);
}

// Days count from 1 and bus keys from 0, so day 2 is "Bus1". The cases mirror those of
// giveDailyReward and have to change together with them, or the promise and the payout differ. Day
// 0 or below gives an empty string.
std::string MainMenu::rewardFor(int day) const {
    if (day == 3) return cash(1000);
    if (day == 5) return cash(5000);
    const int bus = day - 1;
    if (bus < 0) return {};
    // The first bus is free: every player has it, whether the garage has been seen yet or not.
    const bool owned = bus == 0 || engine().store().getString("Bus" + std::to_string(bus)) == "Purchased";
    if (owned && static_cast<size_t>(bus) < bus_values.size())
        return cash(bus_values[static_cast<size_t>(bus)]) + " (you have bus " + std::to_string(day) + " already)";
    return "Bus " + std::to_string(day);
}

void MainMenu::giveDailyReward(int val) {
    ProgressStore& store = engine().store();
    std::string said;
    const int bus = val - 1;
    if (val == 3) {
        store.addInt("Cash", 1000);
        said = "You got " + cash(1000) + "!";
    } else if (val == 5) {
        store.addInt("Cash", 5000);
        said = "You got " + cash(5000) + "!";
    } else if (bus >= 0 && (bus == 0 || store.getString("Bus" + std::to_string(bus)) == "Purchased") &&
               static_cast<size_t>(bus) < bus_values.size()) {
        // A bus the player has already is paid out at its worth instead.
        const int worth = bus_values[static_cast<size_t>(bus)];
        store.addInt("Cash", worth);
        said = "You own bus " + std::to_string(val) + " already: you got " + cash(worth) + " instead!";
    } else if (bus >= 0) {
        store.setString("Bus" + std::to_string(bus), "Purchased");
        said = "You got bus " + std::to_string(val) + "! It waits in the garage.";
    }
    // A val of 0 or below leaves said empty: the old message is cleared and the panel is not
    // opened.
    if (Text* t = reward_message.get()) t->text = said;
    if (GameObject* p = reward_panel.get(); p && !said.empty()) p->setActive(true);
}

void MainMenu::NotificationCall() {
    if (notificationString.empty()) {
        engine().log().error("MainMenu: no reminder texts in `notificationString`");
        return;
    }
    // Four texts are authored; a shorter list still picks one that exists.
    const int k = engine().random().range(0, std::min<int>(4, static_cast<int>(notificationString.size())));
    Notification n;
    // 86400 seconds, so the reminder is due one day after this call.
    n.delaySeconds = kReminderDelay;
    n.title = notificationString[k].Line1;
    n.message = notificationString[k].Line2;
    n.smallIconColor = {0, 0.6f, 1, 1};
    n.smallIcon = "message";
    engine().notifications().schedule(n);
}

void MainMenu::bind(Registry& r) {
    r.add<MainMenu>("MainMenu")
        .field("main_menu_dialogues", &MainMenu::main_menu_dialogues)
        .field("button_press_clip", &MainMenu::button_press_clip)
        .field("sound_on_off_images", &MainMenu::sound_on_off_images)
        .field("notificationString", &MainMenu::notificationString)
        .field("dailyRewards", &MainMenu::dailyRewards)
        .field("bus_values", &MainMenu::bus_values)
        .field("reward_panel", &MainMenu::reward_panel)
        .field("reward_message", &MainMenu::reward_message)
        .method("ControlsHandling", &MainMenu::ControlsHandling)
        .method("ActiveDeavtivePanels", &MainMenu::ActiveDeavtivePanels)
        .method("TutorialHandling", &MainMenu::TutorialHandling)
        .method("giveDailyReward", &MainMenu::giveDailyReward)
        .method("NotificationCall", &MainMenu::NotificationCall);
}
