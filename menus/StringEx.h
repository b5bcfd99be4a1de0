#pragma once
#include <string>

#include "platform/core/Math.h"

class Log;

// Colour texts of the garage's bus records.
struct StringEx {
    // "#RRGGBB", "RRGGBB" (opaque) or "RRGGBBAA" into a colour with components 0 to 1; any other
    // count of hexadecimal digits is read as one 32-bit number, 0xRRGGBBAA. Text that is not
    // hexadecimal gives kFallback and one error line.
    static Color ToColor(const std::string& color, Log& log);

    // Opaque magenta: a paint no bus is meant to have, so a mistyped colour is seen at once.
    static constexpr Color kFallback{1, 0, 1, 1};
};
