#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

class Registry;

class GameObject;

// The alternative consent panel, with its own keys ("TermsShown", "userConsent").
class UserConsentManager : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<GameObject> TermsPanel;
    Ref<GameObject> PrivacyButton;
    Ref<GameObject> Background;
    std::string testDeviceID;
    bool userConsent = false;

    void start() override;
    void OnClickYes();
    void OnClickNo();
    void LoadNextScene();

private:
    void answer(bool yes);
    Routine loadAfter(double s);
};
