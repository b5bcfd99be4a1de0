#pragma once
#include "platform/core/Component.h"

// Marks a bay's marker object; it has no behaviour of its own.
class RotateParking : public Component {
public:
    void start() override {}
    void update(float /*dt*/) override {}
};
