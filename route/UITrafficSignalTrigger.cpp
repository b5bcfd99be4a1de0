#include "route/UITrafficSignalTrigger.h"

#include "level/GameManager.h"
#include "menus/LevelSelection.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/Collider.h"
#include "route/SignalsHandling.h"
#include "route/TutorialHandling.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

void UITrafficSignalTrigger::changeTrafficLight(int val) {
    if (gameManager) gameManager->activatingSignalLight(val);
}

void UITrafficSignalTrigger::onEnable() { tutorialHandling = scene().findObjectOfType<TutorialHandling>(); }

void UITrafficSignalTrigger::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    if (signalsHandling) signalsHandling->signalHandle = this;
    if (gameManager) gameManager->activatingTrafficSignalUI(true);
    // The indicator may still show another junction's light, or this one's from an earlier
    // phase: it shows this pole's light from the moment the bus enters.
    if (gameManager && signalsHandling) gameManager->activatingSignalLight(signalsHandling->currentLight(poleNo));
    if (LevelSelection::current_level != 0) return;
    // The tutorial's object may have been shown only after this zone was activated.
    if (!tutorialHandling) tutorialHandling = scene().findObjectOfType<TutorialHandling>();
    if (tutorialHandling) tutorialHandling->TrafficRules();
}

void UITrafficSignalTrigger::onTriggerExit(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    if (gameManager) gameManager->activatingTrafficSignalUI(false);
}

void UITrafficSignalTrigger::bind(Registry& r) {
    r.add<UITrafficSignalTrigger>("UITrafficSignalTrigger")
        .field("gameManager", &UITrafficSignalTrigger::gameManager)
        .field("signalsHandling", &UITrafficSignalTrigger::signalsHandling)
        .field("poleNo", &UITrafficSignalTrigger::poleNo)
        .method("changeTrafficLight", &UITrafficSignalTrigger::changeTrafficLight);
}
