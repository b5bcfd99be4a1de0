/*
 * LoadNextScene starts a coroutine that waits five seconds and then loads scene index 1, whichever
 * scene it was started from.
 */
#include "menus/LoadScene.h"

#include "platform/runtime/Engine.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/MenuRecordCodecs.h"

void LoadScene::LoadNextScene() { startRoutine(toMenu()); }

Routine LoadScene::toMenu() {
    co_await seconds(kWait);
    engine().scenes().loadScene(1);
}

void LoadScene::bind(Registry& r) {
    r.add<LoadScene>("LoadScene").method("LoadNextScene", &LoadScene::LoadNextScene);
}
