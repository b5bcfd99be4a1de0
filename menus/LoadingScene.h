#pragma once
#include "platform/core/Component.h"

// The loading scene: banner away, the next scene loaded in the background.
class LoadingScene : public Component {
public:
    void start() override;
};
