#include "route/GroupOnly.h"

#include <string>

#include "menus/LevelSelection.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

void GroupOnly::awake() {
    if (mode != 0 && mode != 10)
        engine().log().error("GroupOnly '" + gameObject().path() + "': mode must be 0 or 10, got " +
                             std::to_string(mode) + "; shown in neither group");
    if (mode != LevelSelection::mode) gameObject().setActive(false);
}
