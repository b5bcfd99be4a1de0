#pragma once
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

// A delayed jump to the main menu, bound to a button or event of its scene.
class LoadScene : public Component {
public:
    static constexpr double kWait = 5;
    void LoadNextScene();

private:
    Routine toMenu();
};
