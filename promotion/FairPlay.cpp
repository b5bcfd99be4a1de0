/*
 * Tells whether the player is driving: game time must run and at least one GameManager in the
 * scene must have its gameplay_controls active. A manager without controls is passed over.
 */
#include "promotion/FairPlay.h"

#include "level/GameManager.h"
#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

bool busBeingDriven(const Scene& scene) {
    if (scene.engine().timeScale() <= 0) return false;
    for (GameManager* gm : scene.findObjectsOfType<GameManager>())
        if (GameObject* controls = gm->gameplay_controls.get(); controls && controls->activeInHierarchy()) return true;
    return false;
}
