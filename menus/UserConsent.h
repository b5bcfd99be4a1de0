#pragma once
#include <string>

#include "platform/core/Component.h"

// The consent dialogue of the start-up scene; its object's first child is the panel.
class UserConsent : public Component {
public:
    std::string policy;  // privacy-policy address, from the settings

    void awake() override;
    void start() override;
    void Ok();
    void No();
    void PrivacyPolicy();
    void Continue();
};
