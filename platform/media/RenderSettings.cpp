/*
 * Looks up the scene's settings component and creates one when none is found.
 */
#include "platform/media/RenderSettings.h"

#include "platform/core/Scene.h"

RenderSettings& RenderSettings::of(Scene& scene) {
    if (RenderSettings* r = scene.findObjectOfType<RenderSettings>()) return *r;
    return scene.createObject("RenderSettings").addComponent<RenderSettings>();
}
