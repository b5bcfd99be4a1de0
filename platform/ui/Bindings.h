#pragma once
#include <vector>

#include "platform/core/Binding.h"

// Destruction waits for the end of the frame, so the list outlives a binding that removes the widget.
inline void runAll(const std::vector<Binding>& bindings) {
    for (const auto& b : bindings) b.invoke();
}
