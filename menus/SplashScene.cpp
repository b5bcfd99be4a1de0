#include "menus/SplashScene.h"

#include "platform/runtime/Engine.h"

void SplashScene::start() { startRoutine(loadNext()); }

Routine SplashScene::loadNext() {
    co_await seconds(kWait);
    engine().scenes().loadScene(engine().scenes().currentIndex() + 1);
}
