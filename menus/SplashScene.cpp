/*
 * Waits kWait seconds in a routine begun on start, then loads the scene whose index follows the
 * current one, such as 1 after 0.
 */
#include "menus/SplashScene.h"

#include "platform/runtime/Engine.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/MenuRecordCodecs.h"

void SplashScene::start() { startRoutine(loadNext()); }

Routine SplashScene::loadNext() {
    co_await seconds(kWait);
    engine().scenes().loadScene(engine().scenes().currentIndex() + 1);
}

void SplashScene::bind(Registry& r) {
    r.add<SplashScene>("SplashScene");
}
