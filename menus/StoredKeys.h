#pragma once
#include "platform/core/Component.h"

class Registry;

// On the gameplay controls: every KeyBinding below it whose bindingName is one of the
// settings' driving actions gets the keys the player set (GameSettings::keysFor).
class StoredKeys : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    void awake() override;
};
