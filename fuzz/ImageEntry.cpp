#include <string>
#include <string_view>

#include "fuzz/FuzzEntries.h"
#include "platform/services/ImageDecoder.h"

namespace fuzzing {

// Any bytes as a downloaded picture, under small caps: a picture within the caps with every
// pixel there, or an error that leaves the texture as it was.
int image(const uint8_t* data, size_t size) {
    ImageLimits caps;
    caps.maxFileBytes = 1 << 20;
    caps.maxSide = 512;
    caps.maxPixels = 512 * 256;
    const LibImageDecoder decoder(caps);
    Texture2D out;
    out.width = 3;
    out.height = 1;
    out.rgba.assign(12, 7);
    std::string error;
    const bool ok = decoder.decode(std::string_view(reinterpret_cast<const char*>(data), size), out, error);
    if (ok) {
        if (out.width < 1 || out.height < 1 || out.width > caps.maxSide || out.height > caps.maxSide ||
            static_cast<size_t>(out.width) * static_cast<size_t>(out.height) > caps.maxPixels)
            fail("a picture outside the caps was decoded");
        if (out.rgba.size() != static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4)
            fail("a decoded picture lacks pixels");
    } else {
        if (error.empty()) fail("a refused picture without an error text");
        if (out.width != 3 || out.rgba.size() != 12) fail("a refused picture changed the texture");
    }
    return 0;
}

}  // namespace fuzzing
