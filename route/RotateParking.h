#pragma once
#include "platform/core/Component.h"

class Registry;

// Marks a bay's marker object; it has no behaviour of its own.
class RotateParking : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    void start() override {}
    void update(float /*dt*/) override {}
};
