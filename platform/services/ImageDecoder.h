#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/media/Texture2D.h"

// PNG and JPEG files from outside. The size of the file and the picture are bounded before
// any pixel is decoded; a damaged file is an error, never a crash or a half picture.
struct ImageLimits {
    size_t maxFileBytes = size_t{16} << 20;
    int maxSide = 4096;
    size_t maxPixels = size_t{4096} * 4096;
};

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // Recognises the format by the file's first bytes. On failure `out` is left as it was.
    virtual bool decode(std::string_view bytes, Texture2D& out, std::string& error) const = 0;
    virtual const ImageLimits& limits() const = 0;
};

// libpng's simplified API and TurboJPEG.
class LibImageDecoder : public ImageDecoder {
public:
    explicit LibImageDecoder(ImageLimits limits = {}) : limits_(limits) {}
    bool decode(std::string_view bytes, Texture2D& out, std::string& error) const override;
    const ImageLimits& limits() const override { return limits_; }

private:
    bool checkSize(long w, long h, const char* kind, std::string& error) const;
    ImageLimits limits_;
};
