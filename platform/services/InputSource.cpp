/*
 * Hands over the queued events once while axis values persist between polls.
 */
#include "platform/services/InputSource.h"

void ScriptedInput::poll(InputFrame& out) {
    out = std::move(next_);
    next_ = InputFrame{};
    for (int i = 0; i < static_cast<int>(PadAxis::Count); ++i) out.axes[i] = axes_[i];
    out.screenSize = screen_;
}
