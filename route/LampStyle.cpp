#include "route/LampStyle.h"

#include "menus/GameSettings.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"

void LampStyle::awake() {
    if (GameSettings::safeLights(engine().store())) return;
    for (size_t i = 0; i < gameObject().childCount(); ++i) {
        Image* image = gameObject().child(i)->getComponent<Image>();
        if (!image) continue;
        const std::string& name = image->sprite.name;
        if (name.rfind("lamp_", 0) == 0 && name.find("_plain") == std::string::npos) image->sprite.name += "_plain";
    }
}
