#include "menus/LoadingScene.h"

#include "platform/runtime/Engine.h"
#include "platform/services/AdService.h"

void LoadingScene::start() {
    engine().ads().hideBanner();
    engine().scenes().loadSceneAsync(engine().scenes().currentIndex() + 1);
}
