/*
 * Deactivates its object on awake unless its mode equals the selected LevelSelection::mode.
 */
#include "route/GroupOnly.h"

#include <string>

#include "menus/LevelSelection.h"
#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

void GroupOnly::awake() {
    if (mode != 0 && mode != 10)
        engine().log().error("GroupOnly '" + gameObject().path() + "': mode must be 0 or 10, got " +
                             std::to_string(mode) + "; shown in neither group");
    // Mode 10 with 0 selected hides the object; with 10 selected it is left as it was, not
    // activated.
    if (mode != LevelSelection::mode) gameObject().setActive(false);
}

void GroupOnly::bind(Registry& r) {
    r.add<GroupOnly>("GroupOnly").field("mode", &GroupOnly::mode);
}
