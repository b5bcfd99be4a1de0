#include "menus/LoadScene.h"

#include "platform/runtime/Engine.h"

void LoadScene::LoadNextScene() { startRoutine(toMenu()); }

Routine LoadScene::toMenu() {
    co_await seconds(kWait);
    engine().scenes().loadScene(1);
}
