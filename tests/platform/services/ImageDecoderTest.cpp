/*
 * Feeds generated PNG and JPEG bytes to LibImageDecoder and checks both outcomes of decode. On
 * success the texture takes the image's size and holds four bytes per pixel. On failure decode
 * returns false, explains itself in the error string and leaves the texture alone.
 */
#include <gtest/gtest.h>

#include "platform/services/ImageDecoder.h"
#include "tests/support/PromoBuilders.h"

TEST(ImageDecoderTest, DecodesPngAndJpegToRgba) {
    LibImageDecoder decoder;
    Texture2D t;
    std::string error;
    ASSERT_TRUE(decoder.decode(promo::makePng(7, 5, 3), t, error)) << error;
    EXPECT_EQ(t.width, 7);
    EXPECT_EQ(t.height, 5);
    ASSERT_EQ(t.rgba.size(), 7u * 5 * 4);
    EXPECT_EQ(std::vector<uint8_t>(t.rgba.begin(), t.rgba.end()), promo::pattern(7, 5, 3));
    // The same texture is reused, so the JPEG's size has to replace the 7x5 left by the PNG. JPEG
    // is lossy, so only sizes are compared here, not pixels.
    ASSERT_TRUE(decoder.decode(promo::makeJpeg(16, 9), t, error)) << error;
    EXPECT_EQ(t.width, 16);
    EXPECT_EQ(t.height, 9);
    EXPECT_EQ(t.rgba.size(), 16u * 9 * 4);
}

// A bad file is an error and leaves the texture as it was.
TEST(ImageDecoderTest, DamagedOversizedAndForeignFilesAreErrors) {
    std::string png = promo::makePng(32, 32), jpeg = promo::makeJpeg(32, 32);
    std::string pngBadData = png;
    // XOR with a nonzero value is sure to change the byte, while the file keeps its length and
    // signature.
    pngBadData[pngBadData.size() / 2] ^= 0x5a;
    struct Case {
        const char* what;
        std::string bytes;
        const char* errorPart;
    };
    const Case cases[] = {
        {"truncated PNG", png.substr(0, png.size() / 2), "Damaged PNG"},
        {"PNG with a broken chunk", pngBadData, "Damaged PNG"},
        {"PNG header only", png.substr(0, 8), "Damaged PNG"},
        {"truncated JPEG", jpeg.substr(0, jpeg.size() / 2), "Damaged JPEG"},
        {"JPEG marker only", std::string("\xff\xd8\xff\xe0", 4), "Damaged JPEG"},
        {"wider than 4096", promo::makePng(4097, 1), "larger than 4096x4096"},
        {"taller than 4096", promo::makeJpeg(8, 4097), "larger than 4096x4096"},
        {"HTML", "<html>hello</html>", "Not a PNG or JPEG"},
        {"empty", "", "Not a PNG or JPEG"},
    };
    LibImageDecoder decoder;
    for (const Case& c : cases) {
        Texture2D t;
        std::string error;
        EXPECT_FALSE(decoder.decode(c.bytes, t, error)) << c.what;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.what << ": " << error;
        // A new Texture2D is expected to be 2 wide with 16 bytes of pixels, so these values show
        // that nothing was written.
        EXPECT_EQ(t.width, 2) << c.what;
        EXPECT_EQ(t.rgba.size(), 16u) << c.what;
    }
    ImageLimits small;
    small.maxFileBytes = 100;
    Texture2D t;
    std::string error;
    // This PNG is intact and within 4096x4096, so only the byte limit can refuse it.
    EXPECT_FALSE(LibImageDecoder(small).decode(png, t, error));
    EXPECT_NE(error.find("larger than 100 bytes"), std::string::npos) << error;
}
