/*
 * On start the banner is hidden first, then an asynchronous load begins of the scene that follows
 * the current one by index.
 */
#include "menus/LoadingScene.h"

#include "platform/runtime/Engine.h"
#include "platform/services/AdService.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/MenuRecordCodecs.h"

void LoadingScene::start() {
    engine().ads().hideBanner();
    engine().scenes().loadSceneAsync(engine().scenes().currentIndex() + 1);
}

void LoadingScene::bind(Registry& r) {
    r.add<LoadingScene>("LoadingScene");
}
