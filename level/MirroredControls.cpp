/*
 * Flips the direct children of a control group left to right, once on awake, when the player's
 * setting asks for it. A second mirror call would undo the first.
 */
#include "level/MirroredControls.h"

#include "menus/GameSettings.h"
#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widget.h"
#include "platform/scene/Registry.h"

void MirroredControls::awake() {
    if (GameSettings::leftHanded(engine().store())) mirror();
}

void MirroredControls::mirror() {
    for (size_t i = 0; i < gameObject().childCount(); ++i) {
        GameObject* c = gameObject().child(i);
        // Every widget of the control: its image, button and slider share one place.
        for (Widget* w : c->getComponents<Widget>()) {
            // Both edges are saved before either is overwritten: anchors 0.1 to 0.3 become 0.7 to
            // 0.9.
            const float lo = w->anchorMin.x, hi = w->anchorMax.x;
            w->anchorMin.x = 1 - hi;
            w->anchorMax.x = 1 - lo;
            w->anchoredPosition.x = -w->anchoredPosition.x;
        }
    }
}

void MirroredControls::bind(Registry& r) {
    r.add<MirroredControls>("MirroredControls");
}
