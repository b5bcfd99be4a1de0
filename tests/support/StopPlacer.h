#pragma once
// Takes the bus of the gameplay scene to the bay of its next stop without driving the whole
// way: a test that is about the stop, not the road, starts just before it.
// Only game test programs include this (it names game classes).
#include <cmath>

#include "level/MotorController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/paths/RoutePath.h"
#include "route/Parking.h"

namespace stops {

// The bay shown now that has not taken its stop yet; null when none is left.
inline Parking* nextBay(Scene& scene) {
    for (Parking* p : scene.findObjectsOfType<Parking>())
        if (!p->check && !p->destroying()) return p;
    return nullptr;
}

// Puts the bus on its route `before` units short of the next bay (the route point nearest the
// bay, looked for ahead of the bus). False without a bus on a route or a bay ahead.
inline bool placeBeforeNextBay(Scene& scene, float before) {
    Parking* bay = nextBay(scene);
    GameObject* bus = scene.findWithTag("Bus");
    auto* motor = bus ? bus->getComponent<MotorController>() : nullptr;
    const RoutePath* route = motor ? motor->path.get() : nullptr;
    if (!bay || !route || route->spline().empty()) return false;
    const vec3 at = bay->gameObject().position();
    float best = -1, bestD = 1e30f;
    for (float d = motor->distance; d <= std::min(route->spline().length(), motor->distance + 4000); d += 0.5f) {
        vec3 q = route->spline().pointAt(d) - at;
        float dd = q.x * q.x + q.z * q.z;
        if (dd < bestD) bestD = dd, best = d;
    }
    if (best < 0 || bestD > 100) return false;
    motor->placeAt(std::max(0.f, best - before));
    return true;
}

}  // namespace stops
