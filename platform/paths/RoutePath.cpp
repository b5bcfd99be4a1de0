/*
 * Builds a world-space spline from local control points on first use and caches it, so spline()
 * can be const while it fills mutable members.
 */
#include "platform/paths/RoutePath.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/EngineCore.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"
#include "platform/paths/SplinePath.h"

void RoutePath::awake() { spline(); }

const SplinePath& RoutePath::spline() const {
    if (!built_) {
        // Set before building, so a path that fails is not built and logged again on every call.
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
    // The placement is baked in here: moving the object later leaves the spline where it was until
    // rebuild().
    for (vec3 p : points) world.push_back(gameObject().transformPoint(p));
    std::string error;
    if (!spline_.setPoints(std::move(world), closed, error)) {
        // A broken path stays empty rather than keeping an older shape.
        spline_ = SplinePath();
        if (Scene* s = gameObject().scene()) s->core().log().error(gameObject().path() + ": RoutePath: " + error);
        return false;
    }
    return true;
}

void RoutePath::bind(Registry& r) {
    r.add<RoutePath>("RoutePath").field("points", &RoutePath::points).field("closed", &RoutePath::closed);
}
