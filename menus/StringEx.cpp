/*
 * Parses hexadecimal colour text by gathering its digits into one number and splitting that into
 * four channels.
 */
#include "menus/StringEx.h"

#include <cstdint>

#include "platform/core/Log.h"

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Color StringEx::ToColor(const std::string& color, Log& log) {
    std::string text = color;
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    if (text.size() == 6) text += "FF";

    // Empty text, or a lone "#", fails here because the loop never runs.
    bool ok = !text.empty();
    uint64_t v = 0;
    for (char c : text) {
        int d = hexDigit(c);
        if (d < 0) {
            ok = false;
            break;
        }
        v = v * 16 + static_cast<uint64_t>(d);
        if (v > UINT32_MAX) {  // leading zeros are fine, more than 32 bits are not
            ok = false;
            break;
        }
    }
    if (!ok) {
        log.error("Colour text '" + color + "' is not a hexadecimal colour; using magenta");
        return kFallback;
    }
    // "#FF8000" becomes 0xFF8000FF, giving red 1, green 128/255 or about 0.5, blue 0 and alpha 1.
    auto part = [v](int shift) { return static_cast<float>((v >> shift) & 0xFFu) / 255.f; };
    return {part(24), part(16), part(8), part(0)};
}
