#pragma once
#include "platform/core/Component.h"

// Shows (isBanner) or removes the banner whenever its screen comes up.
class Banner : public Component {
public:
    bool isBanner = false;
    void onEnable() override;
};
