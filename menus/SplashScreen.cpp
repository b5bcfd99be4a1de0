/*
 * Stays idle until EnableLoading is called, by a scene binding or by UserConsent::Continue, then
 * waits and loads the next scene by index.
 */
#include "menus/SplashScreen.h"

#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/MenuRecordCodecs.h"

void SplashScreen::EnableLoading() {
    // A missing child skips the indicator; the wait and load still follow.
    if (GameObject* indicator = gameObject().child(0)) indicator->setActive(true);
    startRoutine(loadNext());
}

Routine SplashScreen::loadNext() {
    co_await seconds(kWait);
    engine().scenes().loadScene(engine().scenes().currentIndex() + 1);
}

void SplashScreen::bind(Registry& r) {
    r.add<SplashScreen>("SplashScreen").method("EnableLoading", &SplashScreen::EnableLoading);
}
