/*
 * Switches the lamps among the object's direct children to their plain look at awake, and leaves
 * them as authored when the setting is on. Screen lamps change by sprite name, pole lamps by mesh.
 */
#include "route/LampStyle.h"

#include "menus/GameSettings.h"
#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/media/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

void LampStyle::awake() {
    if (GameSettings::safeLights(engine().store())) return;
    for (size_t i = 0; i < gameObject().childCount(); ++i) {
        GameObject* lamp = gameObject().child(i);
        if (Image* image = lamp->getComponent<Image>()) {
            const std::string& name = image->sprite.name;
            // Only a name that starts with "lamp_" qualifies, and the "_plain" test keeps the
            // suffix from being added twice: "lamp_red" becomes "lamp_red_plain" and then stays
            // so.
            if (name.rfind("lamp_", 0) == 0 && name.find("_plain") == std::string::npos) image->sprite.name += "_plain";
        }
        // A pole's bar and diamond become the round lamps of the others.
        if (MeshRenderer* m = lamp->getComponent<MeshRenderer>(); m && (lamp->name() == "RedLamp" || lamp->name() == "AmberLamp")) {
            m->mesh = "sphere";
            lamp->setLocalRotation(quat(1, 0, 0, 0));
            // Equal on the three axes, so the bar's own stretch does not carry over to the ball.
            lamp->setLocalScale(vec3(0.5f));
        }
    }
}

void LampStyle::bind(Registry& r) {
    r.add<LampStyle>("LampStyle");
}
