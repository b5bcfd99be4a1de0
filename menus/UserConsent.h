#pragma once
#include <string>

#include "platform/core/Component.h"

class Registry;

// The consent dialogue of the start-up scene; its object's first child is the panel.
class UserConsent : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    std::string policy;  // privacy-policy address, from the settings

    void awake() override;
    void start() override;
    void Ok();
    void No();
    void PrivacyPolicy();
    void Continue();
};
