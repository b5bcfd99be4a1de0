/*
 * Moves an object along a path by keeping one number, `distance`, and deriving the pose from it.
 * Each frame update() advances that number, while start(), placeAt() and placeNear() set it
 * directly.
 */
#include "platform/paths/PathFollower.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/EngineCore.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"
#include "platform/paths/RoutePath.h"

bool PathFollower::ready() const { return path && !path->spline().empty(); }

void PathFollower::start() { placeAt(distance); }

void PathFollower::update(float dt) {
    if (!ready()) return;
    // The absolute value keeps the clamp's bounds in order if MaxSpeed is negative: with 30 or
    // -30, a speed of -45 becomes -30.
    float limit = std::abs(MaxSpeed);
    speed = std::clamp(speed, -limit, limit);
    PathCursor cursor{distance};
    cursor.advance(path->spline(), speed, dt);
    // At the end of an open path only the distance is clamped; `speed` keeps its value.
    distance = cursor.distance;
    applyPose();
}

void PathFollower::placeAt(float d) {
    if (!ready()) {
        // Stored unnormalised until a path is ready; start() passes it through placeAt again.
        distance = std::isfinite(d) ? d : 0.f;
        return;
    }
    distance = path->spline().normalizeDistance(d);
    applyPose();
}

void PathFollower::placeNear(vec3 world) {
    if (!ready()) return;
    placeAt(path->spline().closestDistance(world));
}

void PathFollower::applyPose() {
    const SplinePath& s = path->spline();
    gameObject().setPosition(s.pointAt(distance));
    // The path's own heading whichever way it moves: a reversing bus keeps its nose forward.
    if (alignRotation) gameObject().setRotation(s.rotationAt(distance));
}

void PathFollower::bind(Registry& r) {
    r.add<PathFollower>("PathFollower")
        .field("path", &PathFollower::path)
        .field("speed", &PathFollower::speed)
        .field("MaxSpeed", &PathFollower::MaxSpeed)
        .field("distance", &PathFollower::distance)
        .field("alignRotation", &PathFollower::alignRotation);
}
