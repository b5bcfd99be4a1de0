#pragma once
#include "platform/core/Component.h"

class Registry;

// Shows (isBanner) or removes the banner whenever its screen comes up.
class Banner : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    bool isBanner = false;
    void onEnable() override;
};
