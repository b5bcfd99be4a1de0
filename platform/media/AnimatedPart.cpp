/*
 * Turns the state of an animator's current clip into a 0 to 1 opening amount, worked out afresh on
 * each call.
 */
#include "platform/media/AnimatedPart.h"

#include <algorithm>

#include "platform/media/Animator.h"
#include "platform/scene/Registry.h"

float AnimatedPart::openness(double now) const {
    const Animator* a = animator.get();
    if (!a || !a->isPlaying()) return 0;
    // With a duration of 0.6, 0.15 s into the clip gives 0.25 while opening and 0.75 while
    // closing; a zero duration jumps to the end.
    float t = duration > 0 ? static_cast<float>((now - a->clipStartTime()) / duration) : 1.f;
    t = std::clamp(t, 0.f, 1.f);
    if (a->currentClip() == openClip) return t;
    if (a->currentClip() == closeClip) return 1 - t;
    return 0;
}

void AnimatedPart::bind(Registry& r) {
    r.add<AnimatedPart>("AnimatedPart")
        .field("animator", &AnimatedPart::animator)
        .field("openClip", &AnimatedPart::openClip)
        .field("closeClip", &AnimatedPart::closeClip)
        .field("offset", &AnimatedPart::offset)
        .field("duration", &AnimatedPart::duration);
}
