/*
 * Settles the terms question in scene 0, then starts ads and moves to the next scene. Start either
 * shows the panel or, once TermsShown is set, reuses the stored answer and loads on after 2
 * seconds. In other scenes it registers the test device, hides the background and shows the
 * privacy button, leaving ads unstarted. Both panel buttons meet in answer.
 */
#include "menus/UserConsentManager.h"

#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/services/AdService.h"
#include "platform/services/ProgressStore.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/MenuRecordCodecs.h"

namespace {
// Panel references may be unset or their objects destroyed, so null is skipped.
void show(GameObject* o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

void UserConsentManager::start() {
    engine().ads().registerTestDevice(testDeviceID);
    if (engine().scenes().currentIndex() != 0) {
        show(Background.get(), false);
        show(PrivacyButton.get(), true);
        return;
    }
    ProgressStore& store = engine().store();
    if (store.getInt("TermsShown", 0) == 0) {
        show(TermsPanel.get(), true);
        return;
    }
    userConsent = store.getInt("userConsent") != 0;
    engine().ads().initialize(userConsent);
    startRoutine(loadAfter(2));
}

void UserConsentManager::OnClickYes() { answer(true); }
void UserConsentManager::OnClickNo() { answer(false); }

void UserConsentManager::answer(bool yes) {
    ProgressStore& store = engine().store();
    store.setInt("userConsent", yes ? 1 : 0);
    store.setInt("TermsShown", 1);
    userConsent = yes;
    engine().ads().initialize(yes);
    show(TermsPanel.get(), false);
    // An answer given in a later scene, say index 2, is stored and closes the panel but loads
    // nothing.
    if (engine().scenes().currentIndex() == 0) startRoutine(loadAfter(0.5));
}

Routine UserConsentManager::loadAfter(double s) {
    co_await seconds(s);
    LoadNextScene();
}

// The index is read at the call, after any wait, so the step is from the scene current then.
void UserConsentManager::LoadNextScene() { engine().scenes().loadScene(engine().scenes().currentIndex() + 1); }

void UserConsentManager::bind(Registry& r) {
    r.add<UserConsentManager>("UserConsentManager")
        .field("TermsPanel", &UserConsentManager::TermsPanel)
        .field("PrivacyButton", &UserConsentManager::PrivacyButton)
        .field("Background", &UserConsentManager::Background)
        .field("testDeviceID", &UserConsentManager::testDeviceID)
        .method("OnClickYes", &UserConsentManager::OnClickYes)
        .method("OnClickNo", &UserConsentManager::OnClickNo)
        .method("LoadNextScene", &UserConsentManager::LoadNextScene);
}
