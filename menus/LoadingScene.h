#pragma once
#include "platform/core/Component.h"

class Registry;

// The loading scene: banner away, the next scene loaded in the background.
class LoadingScene : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    void start() override;
};
