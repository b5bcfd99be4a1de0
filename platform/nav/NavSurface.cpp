/*
 * Marks the scene's navigation mesh for rebuilding whenever a surface comes or goes.
 */
#include "platform/nav/NavSurface.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

void NavSurface::onEnable() {
    if (Scene* s = gameObject().scene()) s->markNavDirty();
}

void NavSurface::onDisable() {
    if (Scene* s = gameObject().scene()) s->markNavDirty();
}
