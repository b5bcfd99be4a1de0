/*
 * Requests an interstitial when the component is enabled or TestingAd is called. Both go through
 * show, which gives up while ads are not initialized or the bus is being driven.
 */
#include "promotion/ShowAds.h"

#include "platform/runtime/Engine.h"
#include "platform/services/AdService.h"
#include "promotion/FairPlay.h"
#include "promotion/PluginsInitialization.h"
#include "platform/scene/Registry.h"
#include "promotion/IconInfoCodec.h"

void ShowAds::onEnable() { show(); }

void ShowAds::TestingAd() { show(); }

void ShowAds::show() {
    // The request is dropped, not queued: initialization finishing later does not bring it back.
    if (!PluginsInitialization::isPluginInitialized) return;
    if (busBeingDriven(scene())) {
        engine().log().info("ShowAds: no interstitial while the bus is being driven");
        return;
    }
    engine().ads().showInterstitial(index);
}

void ShowAds::bind(Registry& r) {
    r.add<ShowAds>("ShowAds").field("index", &ShowAds::index).method("TestingAd", &ShowAds::TestingAd);
}
