/*
 * Copies the player's keys from the progress store into the key bindings of this object and
 * everything below it, once, on awake. A binding whose name matches no action keeps the keys it
 * has.
 */
#include "menus/StoredKeys.h"

#include <functional>

#include "menus/GameSettings.h"
#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/KeyBinding.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/MenuRecordCodecs.h"

void StoredKeys::awake() {
    const ProgressStore& store = engine().store();
    // Held as a std::function because the lambda has to call itself by name.
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        for (KeyBinding* k : o.getComponents<KeyBinding>())
            for (const GameSettings::KeyAction& a : GameSettings::keyActions())
                if (k->bindingName == a.name) k->keys = GameSettings::keysFor(store, a);
        for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
    };
    walk(gameObject());
}

void StoredKeys::bind(Registry& r) {
    r.add<StoredKeys>("StoredKeys");
}
