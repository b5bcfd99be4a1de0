#pragma once
#include <vector>

#include "platform/core/Binding.h"
#include "platform/core/Component.h"

class Registry;

// Scene-authored calls made when a panel is shown or hidden (its object activated or
// deactivated), for behaviour that starts and stops with the panel.
class ActivationEvents : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    std::vector<Binding> onShow;
    std::vector<Binding> onHide;
    void onEnable() override;
    void onDisable() override;
};
