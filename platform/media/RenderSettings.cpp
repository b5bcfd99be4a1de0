/*
 * Finds or creates the scene's settings component and registers its skybox field.
 */
#include "platform/media/RenderSettings.h"

#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"
#include "platform/media/Material.h"

RenderSettings& RenderSettings::of(Scene& scene) {
    if (RenderSettings* r = scene.findObjectOfType<RenderSettings>()) return *r;
    // Reached only when the search finds none, so this call can change the scene.
    return scene.createObject("RenderSettings").addComponent<RenderSettings>();
}

void RenderSettings::bind(Registry& r) {
    r.add<RenderSettings>("RenderSettings").field("skybox", &RenderSettings::skybox);
}
