#pragma once
#include <functional>
#include <vector>

#include "platform/core/Binding.h"
#include "platform/ui/Widget.h"

class Registry;

class Button : public Widget {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    std::vector<Binding> onClick;
    // A press by the player: runs the scene bindings, then code listeners. Ignored while the
    // button is hidden, disabled or not interactable.
    bool press();
    std::vector<std::function<void()>> listeners;
};
