#include "menus/SplashScreen.h"

#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"

void SplashScreen::EnableLoading() {
    if (GameObject* indicator = gameObject().child(0)) indicator->setActive(true);
    startRoutine(loadNext());
}

Routine SplashScreen::loadNext() {
    co_await seconds(kWait);
    engine().scenes().loadScene(engine().scenes().currentIndex() + 1);
}
