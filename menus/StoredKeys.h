#pragma once
#include "platform/core/Component.h"

// On the gameplay controls: every KeyBinding below it whose bindingName is one of the
// settings' driving actions gets the keys the player set (GameSettings::keysFor).
class StoredKeys : public Component {
public:
    void awake() override;
};
