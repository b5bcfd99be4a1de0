/*
 * Passes one registry to the bind of each menu component in turn, which is what lets scene files
 * refer to these classes by name. A new component of this kind needs its include and its own bind
 * line in registerMenuTypes; the function keeps no state.
 */
#include "menus/MenuTypes.h"

#include "menus/BusSelection.h"
#include "menus/DailyRewards.h"
#include "menus/Drag.h"
#include "menus/Help.h"
#include "menus/HrefManager.h"
#include "menus/LevelSelection.h"
#include "menus/LoadScene.h"
#include "menus/LoadingScene.h"
#include "menus/MainMenu.h"
#include "menus/MapEventsHandling.h"
#include "menus/MarkerStars.h"
#include "menus/SettingsScreen.h"
#include "menus/SplashScene.h"
#include "menus/SplashScreen.h"
#include "menus/StoredKeys.h"
#include "menus/UserConsent.h"
#include "menus/UserConsentManager.h"

void registerMenuTypes(Registry& r) {
    DailyRewards::bind(r);
    MarkerStars::bind(r);
    LevelSelection::bind(r);
    MapEventsHandling::bind(r);
    Drag::bind(r);
    BusSelection::bind(r);
    UserConsent::bind(r);
    SplashScreen::bind(r);
    LoadingScene::bind(r);
    SplashScene::bind(r);
    LoadScene::bind(r);
    UserConsentManager::bind(r);
    HrefManager::bind(r);
    MainMenu::bind(r);
    StoredKeys::bind(r);
    SettingsScreen::bind(r);
    Help::bind(r);
}
