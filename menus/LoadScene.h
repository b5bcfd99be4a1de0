#pragma once
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class Registry;

// A delayed jump to the main menu, bound to a button or event of its scene.
class LoadScene : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    static constexpr double kWait = 5;
    void LoadNextScene();

private:
    Routine toMenu();
};
