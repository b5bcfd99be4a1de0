#pragma once
#include <vector>

#include "platform/core/Binding.h"
#include "platform/core/Component.h"

// Scene-authored calls made when a panel is shown or hidden (its object activated or
// deactivated), for behaviour that starts and stops with the panel.
class ActivationEvents : public Component {
public:
    std::vector<Binding> onShow;
    std::vector<Binding> onHide;
    void onEnable() override;
    void onDisable() override;
};
