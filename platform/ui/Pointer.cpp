/*
 * Follows one finger at a time, ignoring the position of others until it lifts.
 */
#include "platform/ui/Pointer.h"

#include "platform/core/Input.h"

void Pointer::update(const InputFrame& frame) {
    screenSize_ = frame.screenSize;
    down_ = false;
    for (const Touch& t : frame.touches) {
        const bool lifted = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
        if (t.phase == TouchPhase::Began) {
            down_ = true;
            if (finger_ < 0) finger_ = t.id;
        }
        if (t.id != finger_) continue;
        position_ = t.position;
        if (lifted) finger_ = -1;
    }
    // A tap that begins and ends within one frame leaves down_ true and held_ false.
    held_ = finger_ >= 0;
}
