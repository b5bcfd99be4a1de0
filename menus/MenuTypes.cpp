#include "menus/MenuTypes.h"

// Field types may be components of the other game folders, so all are visible here.
#include "level/CameraControl.h"
#include "level/CameraShake.h"
#include "level/CollisionDetection.h"
#include "level/FPS.h"
#include "level/GameManager.h"
#include "level/MotorController.h"
#include "level/TimeSystem.h"
#include "level/VehicleControls.h"
#include "menus/BusSelection.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/DailyRewards.h"
#include "menus/Drag.h"
#include "menus/Help.h"
#include "menus/HrefManager.h"
#include "menus/LevelSelection.h"
#include "menus/LoadScene.h"
#include "menus/LoadingScene.h"
#include "menus/MainMenu.h"
#include "menus/MapEventsHandling.h"
#include "menus/MenuRecordCodecs.h"
#include "menus/SplashScene.h"
#include "menus/SplashScreen.h"
#include "menus/StringEx.h"
#include "menus/Upgrade.h"
#include "menus/UserConsent.h"
#include "menus/UserConsentManager.h"
#include "platform/scene/Registry.h"
#include "promotion/PluginsInitialization.h"
#include "route/Animations.h"
#include "route/CivilianDropMove.h"
#include "route/CivilianMove.h"
#include "route/CrossFunctionality.h"
#include "route/CrossingSetting.h"
#include "route/DropPassenger.h"
#include "route/Parking.h"
#include "route/PassengerHandling.h"
#include "route/PickPassenger.h"
#include "route/RotateParking.h"
#include "route/SignalViolence.h"
#include "route/SignalsHandling.h"
#include "route/SoundManager.h"
#include "route/TrafficAI.h"
#include "route/TrafficProblem.h"
#include "route/TrafficStop.h"
#include "route/TurnSymbol.h"
#include "route/TutorialHandling.h"
#include "route/TyresMove.h"
#include "route/UITrafficSignalTrigger.h"
#include "route/VehicleManager.h"
#include "route/WeatherHandling.h"

void registerMenuTypes(Registry& r) {
    r.add<DailyRewards>("DailyRewards")
        .field("days", &DailyRewards::days)
        .field("rewardNames", &DailyRewards::rewardNames)
        .field("dayLabel", &DailyRewards::dayLabel)
        .method("Claim", &DailyRewards::Claim);
    r.add<LevelSelection>("LevelSelection")
        .field("dialogues", &LevelSelection::dialogues)
        .field("button_press_clip", &LevelSelection::button_press_clip)
        .field("played_levels", &LevelSelection::played_levels)
        .field("active_levels", &LevelSelection::active_levels)
        .field("map_positions", &LevelSelection::map_positions)
        .field("level_images", &LevelSelection::level_images)
        .field("level_img_position", &LevelSelection::level_img_position)
        .field("level_no", &LevelSelection::level_no)
        .field("rewardedSprite", &LevelSelection::rewardedSprite)
        .field("chosen_bus_img", &LevelSelection::chosen_bus_img)
        .method("LevelSelect", &LevelSelection::LevelSelect)
        .method("LevelAndModeSetting", &LevelSelection::LevelAndModeSetting)
        .method("objectiveSet", &LevelSelection::objectiveSet)
        .method("ControlsHandling", &LevelSelection::ControlsHandling)
        .method("GiveReward", &LevelSelection::GiveReward);
    r.add<MapEventsHandling>("MapEventsHandling");
    r.add<Drag>("Drag");
    r.add<BusSelection>("BusSelection")
        .field("bus_select", &BusSelection::bus_select)
        .field("lock_imges", &BusSelection::lock_imges)
        .field("bus_sprites", &BusSelection::bus_sprites)
        .field("bus_spritesUpdated", &BusSelection::bus_spritesUpdated)
        .field("busPrice", &BusSelection::busPrice)
        .field("upgradePrice", &BusSelection::upgradePrice)
        .field("bus_img", &BusSelection::bus_img)
        .field("buyButton", &BusSelection::buyButton)
        .field("next_btn", &BusSelection::next_btn)
        .field("upgradeButton", &BusSelection::upgradeButton)
        .field("busUpgradePanel", &BusSelection::busUpgradePanel)
        .field("txtCurrentCash", &BusSelection::txtCurrentCash)
        .field("txtUpgradeCurrentCash", &BusSelection::txtUpgradeCurrentCash)
        .field("txtBusPrice", &BusSelection::txtBusPrice)
        .field("txtUpgradePrice", &BusSelection::txtUpgradePrice)
        .field("fillerImages", &BusSelection::fillerImages)
        .field("specifications", &BusSelection::specifications)
        .field("button_press_clip", &BusSelection::button_press_clip)
        .field("txtMessage", &BusSelection::txtMessage)
        .field("txtUpgradeMessage", &BusSelection::txtUpgradeMessage)
        .field("selected_marks", &BusSelection::selected_marks)
        .method("BusChange", &BusSelection::BusChange)
        .method("BusSelect", &BusSelection::BusSelect)
        .method("buyBus", &BusSelection::buyBus)
        .method("upgradePanelClose", &BusSelection::upgradePanelClose)
        .method("upgradeBus", &BusSelection::upgradeBus)
        .method("showRewardedVideo", &BusSelection::showRewardedVideo)
        .method("ControlsHandling", &BusSelection::ControlsHandling);
    r.add<UserConsent>("UserConsent")
        .method("Ok", &UserConsent::Ok)
        .method("No", &UserConsent::No)
        .method("PrivacyPolicy", &UserConsent::PrivacyPolicy)
        .method("Continue", &UserConsent::Continue);
    r.add<SplashScreen>("SplashScreen").method("EnableLoading", &SplashScreen::EnableLoading);
    r.add<LoadingScene>("LoadingScene");
    r.add<SplashScene>("SplashScene");
    r.add<LoadScene>("LoadScene").method("LoadNextScene", &LoadScene::LoadNextScene);
    r.add<UserConsentManager>("UserConsentManager")
        .field("TermsPanel", &UserConsentManager::TermsPanel)
        .field("PrivacyButton", &UserConsentManager::PrivacyButton)
        .field("Background", &UserConsentManager::Background)
        .field("testDeviceID", &UserConsentManager::testDeviceID)
        .method("OnClickYes", &UserConsentManager::OnClickYes)
        .method("OnClickNo", &UserConsentManager::OnClickNo)
        .method("LoadNextScene", &UserConsentManager::LoadNextScene);
    r.add<HrefManager>("HrefManager")
        .field("hyperLinkDetails", &HrefManager::hyperLinkDetails)
        .method("OnHrefClick", &HrefManager::OnHrefClick);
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
    r.add<Help>("Help")
        .field("instructions", &Help::instructions)
        .field("button_press_clip", &Help::button_press_clip)
        .field("page_counter", &Help::page_counter)
        .method("indexChange", &Help::indexChange)
        .method("activatingInstructions", &Help::activatingInstructions);
}
