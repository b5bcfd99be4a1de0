/*
 * Declares the component that asks for consent and, in scene 0, leads on to the next scene.
 */
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

class GameObject;

// The alternative consent panel, with its own keys ("TermsShown", "userConsent").
class UserConsentManager : public Component {
public:
    Ref<GameObject> TermsPanel;
    Ref<GameObject> PrivacyButton;
    Ref<GameObject> Background;
    std::string testDeviceID;
    // Copy of the stored answer; outside scene 0 start leaves it untouched.
    bool userConsent = false;

    void start() override;
    void OnClickYes();
    void OnClickNo();
    void LoadNextScene();

private:
    void answer(bool yes);
    Routine loadAfter(double s);
};
