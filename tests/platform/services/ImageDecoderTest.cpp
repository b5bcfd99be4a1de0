/*
 * Feeds in-memory PNG and JPEG files to LibImageDecoder and checks the RGBA pixels, the sizes and
 * the error text. Small and damaged inputs come from the promo builders, while 16-bit PNGs are
 * written here through libpng. For those, each picture is decoded plain and interlaced, the two
 * results must be identical, and the plain one is then measured against libpng's own reader. The
 * helpers return an empty result on failure, which the test's assertions turn into a failed run.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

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
    // The same texture is decoded into again, so the old 7x5 size and pixels must be replaced.
    // JPEG is lossy, so only the dimensions and the byte count are checked.
    ASSERT_TRUE(decoder.decode(promo::makeJpeg(16, 9), t, error)) << error;
    EXPECT_EQ(t.width, 16);
    EXPECT_EQ(t.height, 9);
    EXPECT_EQ(t.rgba.size(), 16u * 9 * 4);
}

// A bad file is an error and leaves the texture as it was.
TEST(ImageDecoderTest, DamagedOversizedAndForeignFilesAreErrors) {
    std::string png = promo::makePng(32, 32), jpeg = promo::makeJpeg(32, 32);
    std::string pngBadData = png;
    // XOR with a nonzero value is sure to change the byte, whatever it held, while the length and
    // the PNG signature stay intact.
    pngBadData[pngBadData.size() / 2] ^= 0x5a;
    struct Case {
        const char* what;
        std::string bytes;
        const char* errorPart;
    };
    // Eight bytes are just the PNG signature, and that is enough for the error to speak of a
    // damaged PNG and not of an unknown format. The two size cases exceed the limit by a single
    // pixel, each in one direction.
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
        // A new Texture2D is 2 wide with 16 bytes of RGBA, so these values show that the failed
        // decode did not touch it.
        EXPECT_EQ(t.width, 2) << c.what;
        EXPECT_EQ(t.rgba.size(), 16u) << c.what;
    }
    // The PNG is the undamaged one, so the file size limit is the only reason to refuse it.
    ImageLimits small;
    small.maxFileBytes = 100;
    Texture2D t;
    std::string error;
    EXPECT_FALSE(LibImageDecoder(small).decode(png, t, error));
    EXPECT_NE(error.find("larger than 100 bytes"), std::string::npos) << error;
}

namespace {

// A 16-bit picture written through libpng's full API: `channels` 1 (grey), 2 (grey and alpha),
// 3 (RGB) or 4 (RGBA), every sample a different value.
std::string png16(int w, int h, int channels, bool interlaced) {
    // Indexed by channel count; entry 0 only fills the gap.
    static const int kTypes[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                 PNG_COLOR_TYPE_RGB_ALPHA};
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng reports a failure by jumping back here, and the caller
    // gets an empty string.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 16, kTypes[channels],
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Two bytes per sample: a row of 37 RGBA pixels takes 37 * 4 * 2 = 296 bytes.
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(h),
                                            std::vector<png_byte>(static_cast<size_t>(w * channels * 2)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                // Alpha is the last channel of an even count: c is 1 of 2, or 3 of 4.
                const bool alpha = c == channels - 1 && channels % 2 == 0;
                // Alpha stays high enough that every colour survives the trip through 8 bits.
                const unsigned v = alpha ? 40000u + static_cast<unsigned>((x * 7 + y * 13) * 97) % 25535u
                                         : static_cast<unsigned>((x * 4099 + y * 257 + c * 9001) % 65536);
                png_byte* s = &rows[static_cast<size_t>(y)][static_cast<size_t>((x * channels + c) * 2)];
                // PNG stores 16-bit samples high byte first. At x 1, y 0, c 1 the colour is 4099 +
                // 9001 = 13100, written as 0x33, 0x2c.
                s[0] = static_cast<png_byte>(v >> 8);
                s[1] = static_cast<png_byte>(v & 0xff);
            }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    // Takes all rows at once because Adam7 goes over the picture in several passes, so the row
    // buffers must live until this returns.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What libpng's simplified API gives for a plain (not interlaced) picture: right there.
std::vector<uint8_t> libpngPlain(const std::string& file) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) return {};
    img.format = PNG_FORMAT_RGBA;
    // The size macro reads the format as well as the dimensions, so the format has to be set
    // first. 37x29 gives 4292 bytes.
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) return {};
    return px;
}

}  // namespace

// Interlaced 16-bit pictures decode to the pixels of their plain twins, and those to what
// libpng gives for a plain picture (within a step or two of rounding).
TEST(ImageDecoderTest, SixteenBitPicturesInterlacedOrNotDecodeAlike) {
    LibImageDecoder decoder;
    for (int channels = 1; channels <= 4; ++channels) {
        SCOPED_TRACE(std::to_string(channels) + " channels");
        const std::string plain = png16(37, 29, channels, false), interlaced = png16(37, 29, channels, true);
        ASSERT_FALSE(plain.empty());
        ASSERT_FALSE(interlaced.empty());
        Texture2D a, b;
        std::string error;
        ASSERT_TRUE(decoder.decode(plain, a, error)) << error;
        ASSERT_TRUE(decoder.decode(interlaced, b, error)) << error;
        ASSERT_EQ(b.width, 37);
        ASSERT_EQ(b.height, 29);
        // Compared as a bool so that a mismatch prints one sentence and not thousands of bytes.
        EXPECT_TRUE(a.rgba == b.rgba) << "the interlaced picture differs from its plain twin";
        const std::vector<uint8_t> want = libpngPlain(plain);
        ASSERT_EQ(want.size(), a.rgba.size());
        int worst = 0;
        size_t differ = 0;
        // A pair is skipped only when both values are below 24: 23 against 0 is passed over, 24
        // against 0 counts as a difference of 24.
        for (size_t i = 0; i < want.size(); ++i) {
            // libpng's own tables are coarse in the deepest shadows; the rest it gets right.
            if (want[i] < 24 && a.rgba[i] < 24) continue;
            worst = std::max(worst, std::abs(int{want[i]} - int{a.rgba[i]}));
            differ += want[i] != a.rgba[i];
        }
        // The largest difference alone decides; the count of differing samples only informs the
        // message.
        EXPECT_LE(worst, 2) << differ << " of " << want.size() << " samples differ";
    }
}
