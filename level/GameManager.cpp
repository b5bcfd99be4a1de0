/*
 * Runs a level's screens and its bookkeeping: it shows the chosen layout, freezes and resumes the
 * game around panels, announces stops, and stores cash, unlocks and gifts. Buttons arrive by name
 * in ControlsHandling, while ActivePanel ends a level by saving the result before it shows the
 * panel. Panels, button groups and signal lights are found by child index, so their order in the
 * scene matters. Cash is kept in the store, and earned_ holds only this level's share for the
 * text. Time scale is shared by pause, help and result panels, so whatever leaves one of them must
 * set it back to 1.
 */
#include "level/GameManager.h"

#include "level/LevelRating.h"
#include "level/TimeSystem.h"
#include "menus/GameSettings.h"
#include "menus/LevelSelection.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/services/AdService.h"
#include "platform/services/ProgressStore.h"
#include "platform/services/UrlOpener.h"
#include "promotion/PluginsInitialization.h"
#include "route/Parking.h"
#include "route/SoundManager.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Text.h"
#include "promotion/RewardedRequest.h"

namespace {
constexpr float kNextStopSeconds = 4;

// Every bay of a layout, shown or still hidden: the stops of its route.
int countBays(const GameObject& o) {
    // Does not look at whether an object is active, so bays that appear later in the route are
    // counted from the start. A root without a Parking and with three bays below it gives 3.
    int n = o.getComponent<Parking>() ? 1 : 0;
    for (size_t i = 0; i < o.childCount(); ++i) n += countBays(*o.child(i));
    return n;
}

// Panels under "Dialogues" and groups under "Controls", by child index.
constexpr int kPausePanel = 0;
constexpr int kCompletePanel = 1;
constexpr int kFailedPanel = 2;
constexpr int kLastLevelPanel = 5;
constexpr int kPopUpPanel = 7;
constexpr int kRateUsPanel = 8;
constexpr int kDrivingControls = 1;
constexpr int kStationButtons = 2;

// Accepts null, so the result of a lookup such as dialogue() can be passed straight in; the lookup
// has already logged what was not found.
void show(GameObject* o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

void GameManager::start() {
    // Filled from the children in their order, because activatingSignalLight picks a light by its
    // position here.
    signalLights.clear();
    if (GameObject* ui = trafficSignalUI.get())
        for (size_t i = 0; i < ui->childCount(); ++i) signalLights.emplace_back(ui->child(i));

    gameplay_controls = scene().find("Controls");
    gameplay_dialogues = scene().find("Dialogues");
    if (!gameplay_controls) engine().log().error("GameManager: no object named \"Controls\" in the scene");
    if (!gameplay_dialogues) engine().log().error("GameManager: no object named \"Dialogues\" in the scene");
    sound_manager = gameObject().getComponent<SoundManager>();

    // Only the chosen layout is live; the group (mode) shares the same ten layouts.
    for (size_t i = 0; i < levels.size(); ++i)
        show(levels[i].get(), static_cast<int>(i) == LevelSelection::current_level);
    // An empty list is a scene without layouts (test scenes); a short one is broken content.
    if (!levels.empty() &&
        (LevelSelection::current_level < 0 || static_cast<size_t>(LevelSelection::current_level) >= levels.size()))
        engine().log().error("GameManager: no layout " + std::to_string(LevelSelection::current_level) +
                             " in `levels` (" + std::to_string(levels.size()) + " given)");

    // The stops must be counted before showNextStop runs. Without a layout the total stays 0, the
    // next stop would be 1, and the board is hidden.
    stops_total_ = 0;
    stops_made_ = 0;
    if (GameObject* layout = chosenLayout()) stops_total_ = countBays(*layout);
    showNextStop();
}

GameObject* GameManager::chosenLayout() const {
    const int level = LevelSelection::current_level;
    return level >= 0 && static_cast<size_t>(level) < levels.size() ? levels[static_cast<size_t>(level)].get()
                                                                    : nullptr;
}

// The listener lives only while the component is enabled; onDisable takes it away again, so a
// finished video does not call a disabled manager.
void GameManager::onEnable() { reward_.listen(*this, kRewardedPlacement, &GameManager::giveReward); }

void GameManager::onDisable() { reward_.stopListening(*this); }

SoundManager* GameManager::sound() const { return sound_manager.get(); }

GameObject* GameManager::dialogue(int index) const {
    GameObject* root = gameplay_dialogues.get();
    GameObject* panel = root && index >= 0 ? root->child(static_cast<size_t>(index)) : nullptr;
    if (!panel) engine().log().error("GameManager: \"Dialogues\" has no panel " + std::to_string(index));
    return panel;
}

// A name that matches nothing does nothing. Branches that leave the scene first set the time scale
// to 1, since the pause and result panels they are pressed on have set it to 0.
void GameManager::ControlsHandling(const std::string& name) {
    SceneManager& scenes = engine().scenes();
    if (name == "Restart") {
        engine().setTimeScale(1);
        // Scene jumps are relative to this scene's place in the scene list: from index 5, Restart
        // loads 4, Next loads 3 and SelectBus loads 2. Moving scenes in that list breaks these
        // buttons, and MainMenu too, which relies on index 1.
        scenes.loadScene(scenes.currentIndex() - 1);
    } else if (name == "MainMenu") {
        engine().setTimeScale(1);
        scenes.loadScene(1);
    } else if (name == "Resume") {
        if (SoundManager* s = sound()) s->ResumeSound();
        // DeactivePanel restores the time scale and the controls but not the sound, which is why
        // the sound is resumed separately here.
        DeactivePanel(kPausePanel);
    } else if (name == "Pause") {
        engine().setTimeScale(0);
        if (SoundManager* s = sound()) s->PauseSound();
        show(dialogue(kPausePanel), true);
        show(gameplay_controls.get(), false);
    } else if (name == "Next") {
        engine().setTimeScale(1);
        scenes.loadScene(scenes.currentIndex() - 2);
    } else if (name == "SelectBus") {
        engine().setTimeScale(1);
        scenes.loadScene(scenes.currentIndex() - 3);
    } else if (name == "RateUs") {
        // Stored before the page is opened, so the rating panel is not offered again even if
        // opening fails.
        engine().store().setInt("Rate_Us", 1);
        show(dialogue(kRateUsPanel), false);
        if (!engine().urls().open(engine().ads().rateUsUrl()))
            engine().log().error("GameManager: could not open the rating page");
    } else if (name == "Game1" || name == "Game2" || name == "Game3") {
        // Takes the digit from the button's name: \"Game2\" reads the setting \"game2Url\".
        std::string key = "game" + name.substr(4) + "Url";
        std::string url = engine().settings().get(key);
        if (url.empty() || !engine().urls().open(url))
            engine().log().error("GameManager: could not open the store page set as " + key);
    } else if (name == "Dismiss") {
        show(dialogue(kRateUsPanel), false);
    } else if (name == "Help") {
        openHelp();
    } else if (name == "Close") {
        // One button name serves both the help and the last level's panel. closeHelp only restarts
        // time if help had stopped it, so closing the last level's panel leaves the finished level
        // frozen.
        closeHelp();
        show(dialogue(kLastLevelPanel), false);
    } else if (name == "Ad" || name == "CancelPopUp") {
        show(dialogue(kPopUpPanel), false);
    }
}

// Help stops the level as the pause panel does; closing it takes the level on from there.
void GameManager::openHelp() {
    GameObject* help = help_dialogue.get();
    // A second press while help is open is ignored, so the sound is not paused twice.
    if (!help || help->activeSelf()) return;
    help_pause_ = true;
    engine().setTimeScale(0);
    if (SoundManager* s = sound()) s->PauseSound();
    show(help, true);
    show(gameplay_controls.get(), false);
}

void GameManager::closeHelp() {
    GameObject* help = help_dialogue.get();
    show(help, false);
    // The flag is cleared before time restarts, so a repeated close cannot set a later pause
    // running again.
    if (!help_pause_) return;
    help_pause_ = false;
    engine().setTimeScale(1);
    if (SoundManager* s = sound()) s->ResumeSound();
    show(gameplay_controls.get(), true);
}

// The index is used both as the panel's child index and as the number given to PlaySound, so the
// two orders have to agree.
void GameManager::ActivePanel(int index) {
    engine().setTimeScale(0);
    if (SoundManager* s = sound()) s->PlaySound(index);

    ProgressStore& store = engine().store();
    // The level's cash, the unlock and the gift reach the disk together.
    ProgressStore::Transaction result(store);
    if (store.getInt("AwesomeGift") == 0) {
        // The gift is what it says: the bus in use gets its upgrade, once. A bus upgraded
        // already has nothing to gain, so no gift is offered for it.
        const std::string key = "BusUpgrade" + std::to_string(store.getInt("Bus"));
        if (store.getString(key) != "Upgraded") {
            store.setString(key, "Upgraded");
            show(upgradePanel.get(), true);
        }
        // Set even when the bus was already upgraded: the first result panel uses up the offer,
        // and a bus chosen later gets none.
        store.setInt("AwesomeGift", 1);
    }

    if (index == kCompletePanel || index == kFailedPanel) {
        // Levels count from 0 here, so these are the third and seventh layouts of a group. Both a
        // win and a loss bring up the offer.
        int level = LevelSelection::current_level;
        if ((level == 2 || level == 6) && store.getInt("Rate_Us") != 1) {
            store.setString("BusUpgrade0", "Upgraded");
            show(dialogue(kRateUsPanel), true);
        }
        if (index == kCompletePanel) {
            // The level's number across all groups: with a mode of 10, layout 3 is level 13.
            // Finishing it moves a stored LevelNumber of 13 to 14, while a replay of level 5
            // leaves it at 13.
            int g = LevelSelection::current_level + LevelSelection::mode;
            // Only completing the highest unlocked level unlocks the next one.
            if (g < kLastLevel && g == store.getInt("LevelNumber")) store.setInt("LevelNumber", g + 1);
            store.addInt("Cash", kLevelReward);
            // earned_ and the stored cash must both be up to date before setTotalEarnings, which
            // builds its text from the two.
            earned_ = kLevelReward;
            setTotalEarnings();
            // Nothing is left to unlock after the last level, so its own panel is shown as well as
            // the usual completion panel.
            if (g == kLastLevel) {
                if (GameObject* complete = dialogue(kCompletePanel)) show(complete->child(2), false);
                show(dialogue(kLastLevelPanel), true);
            }
            if (TimeSystem* t = gameObject().getComponent<TimeSystem>()) {
                // Called before the rating, which is given the times as they stand afterwards;
                // keep this order.
                t->LevelCompleteTime();
                // Stars and records for the driving; the cash above is the same whatever they are.
                if (LevelRating* r = gameObject().getComponent<LevelRating>()) r->LevelComplete(g, t->time, t->total_time);
            }
        }
    }

    show(dialogue(index), true);
    show(gameplay_controls.get(), false);
}

void GameManager::DeactivePanel(int index) {
    engine().setTimeScale(1);
    show(dialogue(index), false);
    show(gameplay_controls.get(), true);
}

void GameManager::showFailCause(FailCause cause) {
    if (Text* t = fail_cause.get()) t->text = failCauseText(cause);
}

// Switches on one reason inside the failed panel and leaves the panel itself to ActivePanel. A
// reason already switched on stays on.
void GameManager::ActiveLevelFailCondition(int index) {
    GameObject* failed = dialogue(kFailedPanel);
    GameObject* reasons = failed ? failed->child(0) : nullptr;
    GameObject* reason = reasons && index >= 0 ? reasons->child(static_cast<size_t>(index)) : nullptr;
    if (!reason) {
        engine().log().error("GameManager: the failed panel has no reason " + std::to_string(index));
        return;
    }
    reason->setActive(true);
}

// value shows or hides the driving controls, while index only ever switches a station button on;
// -1 means no button. Index 0 also counts as a stop made: it plays the station sound and moves the
// board on.
void GameManager::controlActiveDeactive(bool value, int index) {
    GameObject* controls = gameplay_controls.get();
    show(controls ? controls->child(kDrivingControls) : nullptr, value);
    if (index == -1) return;
    GameObject* buttons = controls ? controls->child(kStationButtons) : nullptr;
    GameObject* button = buttons && index >= 0 ? buttons->child(static_cast<size_t>(index)) : nullptr;
    if (button)
        button->setActive(true);
    else
        engine().log().error("GameManager: \"Controls\" has no station button " + std::to_string(index));
    if (index == 0) {
        if (SoundManager* s = sound()) s->StationSound();
        ++stops_made_;
        showNextStop();
    }
}

void GameManager::showNextStop() {
    GameObject* board = next_stop.get();
    if (!board) return;
    // With five stops in all and two made, the board reads station 3. After the fifth, the next
    // would be 6, so the board is hidden.
    const int next = stops_made_ + 1;
    if (next > stops_total_) {
        board->setActive(false);
        return;
    }
    if (Text* t = next_stop_text.get()) t->text = "Next stop: station " + std::to_string(next);
    board->setActive(true);
    // Each showing gets a new number, which its timer carries along. If showing 2 begins two
    // seconds after showing 1, the first timer wakes, finds 2 and leaves the board alone; the
    // second hides it after its own four seconds.
    startRoutine(nextStopOff(++next_stop_shown_));
}

Routine GameManager::nextStopOff(unsigned showing) {
    co_await seconds(kNextStopSeconds);
    // A later showing keeps its own time.
    if (showing == next_stop_shown_)
        if (GameObject* board = next_stop.get()) board->setActive(false);
}

void GameManager::Instructions(int value) {
    const char* line = nullptr;
    switch (value) {
        case 1: line = "Keep Speed Below 80 KMH To Park"; break;
        case 2: line = "Stop at Red Light"; break;
        case 3: line = "You Can Move Now"; break;
        case 4: line = "Keep Speed Below 170 KMH For Turn"; break;
        default: break;
    }
    if (line && instructions) instructions->text = line;
    startRoutine(textOff());
}

Routine GameManager::textOff() {
    co_await seconds(5);
    if (instructions) instructions->text.clear();
    // The bay hints stop once a line has stayed up for its full time.
    engine().store().addInt("Tutorial", 1);
}

void GameManager::activatingTrafficSignalUI(bool value) { show(trafficSignalUI.get(), value); }

void GameManager::activatingSignalLight(int val) {
    // Lights exactly the one at val and turns the others off; a value outside the list turns them
    // all off.
    for (size_t i = 0; i < signalLights.size(); ++i) show(signalLights[i].get(), static_cast<int>(i) == val);
    // With the colour-blind-safe lights each phase is heard as well: a short sound of its own.
    if (GameSettings::safeLights(engine().store()))
        if (SoundManager* s = sound()) s->SignalSound(val);
}

// Only asks for the video. The payment comes later through giveReward, which onEnable registered
// for the same placement.
void GameManager::showRewardedVideo() { reward_.ask(*this, kRewardedPlacement); }

void GameManager::giveReward() {
    // One payout per shown video, whoever sees the completion first; a video this level never
    // asked for pays nothing here.
    if (!reward_.claim()) return;
    engine().store().addInt("Cash", kVideoReward);
    show(doubleCash.get(), false);
    // The panel shows what was paid, the video's share included.
    earned_ += kVideoReward;
    setTotalEarnings();
}

void GameManager::setTotalEarnings() {
    if (!txtTotalEarnings) return;
    const std::string cash = "Cash: $" + std::to_string(engine().store().getInt("Cash"));
    // With nothing earned yet only the cash is shown. If the level's reward were 500, earning that
    // much reads as \"Earned: $500\", and a larger sum, reached once a video has paid, adds
    // \"(doubled)\".
    txtTotalEarnings->text =
        earned_ > 0 ? "Earned: $" + std::to_string(earned_) + (earned_ > kLevelReward ? " (doubled)" : "") + "    " + cash
                    : cash;
}

// The strings are what scene files refer to, so a C++ member can be renamed as long as its string
// stays. showFailCause and controlActiveDeactive are not in the table, which leaves them to C++
// callers.
void GameManager::bind(Registry& r) {
    r.add<GameManager>("GameManager")
        .field("levels", &GameManager::levels)
        .field("trafficSignalUI", &GameManager::trafficSignalUI)
        .field("instructions", &GameManager::instructions)
        .field("help_dialogue", &GameManager::help_dialogue)
        .field("txtTotalEarnings", &GameManager::txtTotalEarnings)
        .field("doubleCash", &GameManager::doubleCash)
        .field("upgradePanel", &GameManager::upgradePanel)
        .field("next_stop", &GameManager::next_stop)
        .field("next_stop_text", &GameManager::next_stop_text)
        .field("fail_cause", &GameManager::fail_cause)
        .field("signalLights", &GameManager::signalLights)
        .field("gameplay_controls", &GameManager::gameplay_controls)
        .field("gameplay_dialogues", &GameManager::gameplay_dialogues)
        .field("sound_manager", &GameManager::sound_manager)
        .method("ControlsHandling", &GameManager::ControlsHandling)
        .method("ActivePanel", &GameManager::ActivePanel)
        .method("DeactivePanel", &GameManager::DeactivePanel)
        .method("ActiveLevelFailCondition", &GameManager::ActiveLevelFailCondition)
        .method("Instructions", &GameManager::Instructions)
        .method("activatingTrafficSignalUI", &GameManager::activatingTrafficSignalUI)
        .method("activatingSignalLight", &GameManager::activatingSignalLight)
        .method("showRewardedVideo", &GameManager::showRewardedVideo)
        .method("giveReward", &GameManager::giveReward)
        .method("setTotalEarnings", &GameManager::setTotalEarnings);
}
