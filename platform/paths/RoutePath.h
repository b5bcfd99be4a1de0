#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/paths/SplinePath.h"

class Registry;

// An authored route: control points in the object's local frame, built into a world-space
// spline the first time it is needed (on awake, or when a follower asks while the path's
// object is still inactive).
class RoutePath : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    std::vector<vec3> points;
    bool closed = false;

    void awake() override;
    // Empty when the points do not make a path (the error is logged once).
    const SplinePath& spline() const;
    float length() const { return spline().length(); }
    // Rebuilds from `points` and the object's current placement (for code that edits them).
    bool rebuild();

private:
    mutable SplinePath spline_;
    mutable bool built_ = false;
    bool build() const;
};
