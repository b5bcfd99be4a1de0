/*
 * Both callbacks only set a dirty flag in the scene's navigation, and do nothing without a scene;
 * the mesh is rebuilt later, in SceneNavigation::run.
 */
#include "platform/nav/NavSurface.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/nav/SceneNavigation.h"
#include "platform/scene/Registry.h"

void NavSurface::onEnable() {
    if (Scene* s = gameObject().scene()) s->system<SceneNavigation>().markDirty();
}

void NavSurface::onDisable() {
    if (Scene* s = gameObject().scene()) s->system<SceneNavigation>().markDirty();
}

void NavSurface::bind(Registry& r) {
    r.add<NavSurface>("NavSurface").field("size", &NavSurface::size);
}
