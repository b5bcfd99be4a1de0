/*
 * Hands one registry to the bind of each promotion component, so that scene files can name them. A
 * component added for use in scenes needs its call here too.
 */
#include "promotion/PromotionTypes.h"

#include "promotion/Banner.h"
#include "promotion/CPPlugin.h"
#include "promotion/CPPluginInitializer.h"
#include "promotion/PluginsInitialization.h"
#include "promotion/RandomIconsHandling.h"
#include "promotion/RewardedVideo.h"
#include "promotion/ShowAds.h"
#include "promotion/UpdateManager.h"

void registerPromotionTypes(Registry& r) {
    PluginsInitialization::bind(r);
    Banner::bind(r);
    ShowAds::bind(r);
    RewardedVideo::bind(r);
    CPPluginInitializer::bind(r);
    UpdateManager::bind(r);
    RandomIconsHandling::bind(r);
    CPPlugin::bind(r);
}
