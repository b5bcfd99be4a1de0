/*
 * Records in a static flag that the ad service has initialized; the rewarded-video and
 * interstitial code tests that flag before calling the service. awake subscribes to the success
 * event, and the handler it reaches, onAdsInitialization, raises the flag.
 */
#include "promotion/PluginsInitialization.h"

#include "platform/runtime/Engine.h"
#include "platform/core/Ref.h"
#include "platform/services/AdService.h"
#include "platform/scene/Registry.h"
#include "promotion/IconInfoCodec.h"

bool PluginsInitialization::isPluginInitialized = false;
bool PluginsInitialization::isRewarded = false;
int PluginsInitialization::lastRewardRequest = 0;

void PluginsInitialization::awake() {
    // A second awake on the same object would otherwise add another subscription and run the
    // handler twice for one success.
    if (subscribed_) return;
    subscribed_ = true;
    // Never unsubscribed; the weak handle makes a success after this object is gone harmless.
    Ref<PluginsInitialization> self(this);
    engine().ads().initializationSucceeded.subscribe([self] {
        if (PluginsInitialization* p = self.get()) p->onAdsInitialization();
    });
}

void PluginsInitialization::onAdsInitialization() {
    isPluginInitialized = true;
    engine().log().info("Plugins Initialized Successfully.....!!!");
}

void PluginsInitialization::bind(Registry& r) {
    r.add<PluginsInitialization>("PluginsInitialization")
        .method("onAdsInitialization", &PluginsInitialization::onAdsInitialization);
}
