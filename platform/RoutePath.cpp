/*
 * Turns authored points into a world-space spline and moves objects along it. RoutePath builds the
 * spline on first use and caches it, so rebuild must be called after the points or the object's
 * transform change. PathFollower keeps a distance along that spline, advances it in update and
 * poses its object from it.
 */
#include "platform/RoutePath.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

void RoutePath::awake() { spline(); }

const SplinePath& RoutePath::spline() const {
    if (!built_) {
        // Set before building, so that a broken path is reported once and not on each access.
        built_ = true;
        build();
    }
    return spline_;
}

bool RoutePath::rebuild() {
    built_ = true;
    return build();
}

bool RoutePath::build() const {
    std::vector<vec3> world;
    world.reserve(points.size());
    for (vec3 p : points) world.push_back(gameObject().transformPoint(p));
    std::string error;
    if (!spline_.setPoints(std::move(world), closed, error)) {
        // A broken path stays empty rather than keeping an older shape.
        spline_ = SplinePath();
        if (Scene* s = gameObject().scene()) s->engine().log().error(gameObject().path() + ": RoutePath: " + error);
        return false;
    }
    return true;
}

bool PathFollower::ready() const { return path && !path->spline().empty(); }

void PathFollower::start() { placeAt(distance); }

void PathFollower::update(float dt) {
    if (!ready()) return;
    // The limit ignores the sign: a MaxSpeed of -5 still allows speeds from -5 to 5, and clamp
    // needs its low bound below the high one.
    float limit = std::abs(MaxSpeed);
    speed = std::clamp(speed, -limit, limit);
    PathCursor cursor{distance};
    cursor.advance(path->spline(), speed, dt);
    distance = cursor.distance;
    applyPose();
}

void PathFollower::placeAt(float d) {
    if (!ready()) {
        // With no usable path the distance is kept as given, except that NaN or infinity becomes
        // 0.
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
