/*
 * Applies isBanner through the engine's ad service each time the component is enabled. Until
 * isPluginInitialized is set, it neither shows nor hides anything.
 */
#include "promotion/Banner.h"

#include "platform/runtime/Engine.h"
#include "platform/services/AdService.h"
#include "promotion/PluginsInitialization.h"
#include "platform/scene/Registry.h"
#include "promotion/IconInfoCodec.h"

void Banner::onEnable() {
    if (!PluginsInitialization::isPluginInitialized) return;
    if (isBanner)
        engine().ads().showBanner(0);
    else
        engine().ads().hideBanner();
}

void Banner::bind(Registry& r) {
    r.add<Banner>("Banner").field("isBanner", &Banner::isBanner);
}
