/*
 * Feeds arbitrary bytes to StringEx::ToColor and checks the result twice: general promises for any
 * text, then the exact colour for text that is plain hex.
 */
#include <cctype>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzEntries.h"
#include "menus/StringEx.h"
#include "platform/core/Log.h"

namespace fuzzing {

// Colour text: a colour with every component in 0..1, or the fallback with exactly one line;
// "#RRGGBB" and "RRGGBBAA" give exactly the bytes they spell.
int colour(const uint8_t* data, size_t size) {
    // A new log for each input, so the error counts below belong to this text alone.
    Log log;
    log.setEcho(false);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Color c = StringEx::ToColor(text, log);
    // Written as a negated range so that NaN, which fails every comparison, is caught too.
    for (float v : {c.r, c.g, c.b, c.a})
        if (!(v >= 0.f && v <= 1.f)) fail("colour component out of range for '" + text + "'");
    if (log.errors().size() > 1) fail("more than one error line for one colour text");
    if (!log.errors().empty() && !(c == StringEx::kFallback)) fail("an error line but no fallback colour");

    std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    bool plain = hex.size() == 6 || hex.size() == 8;
    // The cast matters: isxdigit is undefined for negative values, which bytes above 127 can
    // become as plain char.
    for (char ch : hex) plain = plain && std::isxdigit(static_cast<unsigned char>(ch));
    if (plain) {
        // Six digits mean full alpha: "#FF8000" becomes "FF8000FF", so the bytes are 255, 128, 0
        // and 255, each divided by 255.
        if (hex.size() == 6) hex += "FF";
        auto byte = [&](int i) {
            return static_cast<float>(std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16)) / 255.f;
        };
        if (!(c == Color{byte(0), byte(1), byte(2), byte(3)}) || !log.errors().empty())
            fail("'" + text + "' did not give the colour it spells");
    }
    return 0;
}

}  // namespace fuzzing
