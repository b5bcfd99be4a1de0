/*
 * Looks up a scene's render settings and creates them on first need.
 */
#include "platform/Material.h"

#include "platform/Scene.h"

RenderSettings& RenderSettings::of(Scene& scene) {
    if (RenderSettings* r = scene.findObjectOfType<RenderSettings>()) return *r;
    return scene.createObject("RenderSettings").addComponent<RenderSettings>();
}
