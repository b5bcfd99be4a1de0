#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class Registry;

class Animator;

// A drawn part that an animator's clips move: while `openClip` plays it slides from its place
// by `offset` (metres, in its own axes) over `duration` seconds, and back while `closeClip`
// plays (bus doors). Only the drawing moves; the object, and any collider on it, stays put.
class AnimatedPart : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<Animator> animator;
    std::string openClip = "Open";
    std::string closeClip = "Close";
    vec3 offset{0};
    float duration = 0.6f;

    // 0 closed .. 1 open at scaled game time `now`.
    float openness(double now) const;
};
