#include "menus/MainMenu.h"

#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/AdService.h"
#include "platform/services/NotificationService.h"
#include "platform/services/ProgressStore.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/Image.h"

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
    const bool ready = rewards->readyToClaim();
    if (rewards->gameObject().activeSelf() != ready) rewards->gameObject().setActive(ready);
}

void MainMenu::ControlsHandling(const std::string& name) {
    if (AudioSource* a = audio_source.get()) a->playOneShot(button_press_clip);
    Engine& e = engine();
    if (name == "Exit")
        ActiveDeavtivePanels(1);
    else if (name == "Exit_Yes")
        e.scenes().quit();
    else if (name == "Exit_No")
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

void MainMenu::showSoundImage(int entry) {
    GameObject* panel = main_menu_dialogues.empty() ? nullptr : main_menu_dialogues[0].get();
    GameObject* button = panel ? panel->child(1) : nullptr;
    Image* img = button ? button->getComponent<Image>() : nullptr;
    if (img && entry >= 0 && static_cast<size_t>(entry) < sound_on_off_images.size())
        img->sprite = sound_on_off_images[entry];
}

void MainMenu::ActiveDeavtivePanels(int index) {
    // The last entry is never switched here.
    for (size_t i = 0; i + 1 < main_menu_dialogues.size(); ++i)
        if (GameObject* p = main_menu_dialogues[i].get()) p->setActive(static_cast<int>(i) == index);
}

void MainMenu::TutorialHandling() {
    if (level_range != 0 && main_menu_dialogues.size() > 2)
        if (GameObject* help = main_menu_dialogues[2].get()) help->setActive(false);
}

void MainMenu::giveDailyReward(int val) {
    ProgressStore& store = engine().store();
    if (val == 3)
        store.addInt("Cash", 1000);
    else if (val == 5)
        store.addInt("Cash", 5000);
    else if (val >= 1)
        store.setString("Bus" + std::to_string(val - 1), "Purchased");
}

void MainMenu::NotificationCall() {
    if (notificationString.empty()) {
        engine().log().error("MainMenu: no reminder texts in `notificationString`");
        return;
    }
    // Four texts are authored; a shorter list still picks one that exists.
    const int k = engine().random().range(0, std::min<int>(4, static_cast<int>(notificationString.size())));
    Notification n;
    n.delaySeconds = kReminderDelay;
    n.title = notificationString[k].Line1;
    n.message = notificationString[k].Line2;
    n.smallIconColor = {0, 0.6f, 1, 1};
    n.smallIcon = "message";
    engine().notifications().schedule(n);
}
