/*
 * Turns the bytes of a PNG or JPEG file into 8-bit RGBA pixels with straight alpha. The leading
 * bytes choose the branch; each branch loads its codec, reads the header, passes the size through
 * checkSize and only then allocates and decodes. Pixels go into a local buffer that is moved into
 * `out` as the last step, so a failure on the way changes only `error`. PNGs with 16-bit channels
 * take a detour through linearToSrgb.
 */
#include "platform/services/ImageDecoder.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/services/CodecLibraries.h"

namespace {
// libpng's 16-bit output is linear light with the colour premultiplied by alpha; the textures
// are 8-bit gamma-encoded with straight alpha, as its 8-bit output gives them.
std::vector<uint8_t> linearToSrgb(const std::vector<uint16_t>& wide) {
    // Built once, on the first call, with one entry for each 16-bit value, so no pixel needs its
    // own pow().
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(65536);
        for (size_t i = 0; i < t.size(); ++i) {
            const double l = static_cast<double>(i) / 65535.0;
            // libpng's own 8-bit encoding: a plain 2.2 power, so a plain picture looks the same
            // whichever way it is read.
            t[i] = static_cast<uint8_t>(std::lround(std::pow(l, 1 / 2.2) * 255));
        }
        return t;
    }();
    std::vector<uint8_t> out(wide.size());
    for (size_t p = 0; p + 3 < wide.size(); p += 4) {
        const uint32_t a = wide[p + 3];
        for (size_t c = 0; c < 3; ++c) {
            // Straight colour from premultiplied: c / a, rounded.
            const uint32_t l = a ? std::min<uint32_t>(65535, (wide[p + c] * 65535u + a / 2) / a) : 0;
            // With a = 32768 and a stored colour of 16384, l is 32768 and the table gives 186. The
            // largest product plus a / 2 still fits 32 bits. The min() holds a colour above its
            // alpha inside the table, and zero alpha gives black instead of a division by zero.
            out[p + c] = table[l];
        }
        // Alpha is a coverage, not light, so it is scaled without the gamma table: 32768 becomes
        // 128.
        out[p + 3] = static_cast<uint8_t>((a * 255u + 32767u) / 65535u);
    }
    return out;
}
}  // namespace

bool LibImageDecoder::checkSize(long w, long h, const char* kind, std::string& error) const {
    if (w <= 0 || h <= 0) return error = std::string("Damaged ") + kind + ": no picture size", false;
    // Both limits are inclusive: with the defaults 4096x4096 passes and 4097x1 does not. The
    // product is taken in 64 bits so that it cannot wrap where long is 32 bits.
    if (w > limits_.maxSide || h > limits_.maxSide ||
        static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h) > limits_.maxPixels)
        return error = "Picture of " + std::to_string(w) + "x" + std::to_string(h) + " is larger than " +
                       std::to_string(limits_.maxSide) + "x" + std::to_string(limits_.maxSide),
               false;
    return true;
}

bool LibImageDecoder::decode(std::string_view bytes, Texture2D& out, std::string& error) const {
    if (bytes.size() > limits_.maxFileBytes)
        return error = "Picture file larger than " + std::to_string(limits_.maxFileBytes) + " bytes", false;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The length is tested first, so memcmp never reads past a short or empty input.
    if (bytes.size() >= 8 && std::memcmp(data, kPng, 8) == 0) {
        if (std::string why; !loadPng(why)) return error = "PNG decoder could not start: " + why, false;
        png_image img;
        // libpng requires a zeroed struct with its version set before the first read call.
        std::memset(&img, 0, sizeof img);
        img.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&img, data, bytes.size()))
            return error = std::string("Damaged PNG: ") + img.message, false;
        if (!checkSize(img.width, img.height, "PNG", error)) {
            // A successful begin leaves read state attached to `img`, which must be released when
            // finish_read is not reached.
            png_image_free(&img);
            return false;
        }
        std::vector<uint8_t> px;
        bool read = false;
        if (img.format & PNG_FORMAT_FLAG_LINEAR) {
            // 16-bit channels: this libpng's 8-bit output of an interlaced 16-bit file mixes up
            // pixels, so they are read at 16 bits and brought to 8 here.
            img.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
            // PNG_IMAGE_SIZE counts bytes and depends on `format`, so the format is set first. A
            // 2x2 picture takes 32 bytes here, which is 16 elements.
            std::vector<uint16_t> wide(PNG_IMAGE_SIZE(img) / sizeof(uint16_t));
            read = png_image_finish_read(&img, nullptr, wide.data(), 0, nullptr) != 0;
            if (read) px = linearToSrgb(wide);
        } else {
            img.format = PNG_FORMAT_RGBA;
            px.resize(PNG_IMAGE_SIZE(img));
            read = png_image_finish_read(&img, nullptr, px.data(), 0, nullptr) != 0;
        }
        if (!read) {
            error = std::string("Damaged PNG: ") + img.message;
            png_image_free(&img);
            return false;
        }
        out.width = static_cast<int>(img.width);
        out.height = static_cast<int>(img.height);
        out.rgba = std::move(px);
        return true;
    }
    if (bytes.size() >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) {
        if (std::string why; !loadJpeg(why)) return error = "JPEG decoder could not start: " + why, false;
        tjhandle tj = tjInitDecompress();
        if (!tj) return error = "JPEG decoder could not start", false;
        int w = 0, h = 0, sub = 0, space = 0;
        auto size = static_cast<unsigned long>(bytes.size());
        if (tjDecompressHeader3(tj, data, size, &w, &h, &sub, &space) != 0) {
            // The message is fetched before tjDestroy, because it is asked of the handle.
            error = std::string("Damaged JPEG: ") + tjGetErrorStr2(tj);
            tjDestroy(tj);
            return false;
        }
        if (!checkSize(w, h, "JPEG", error)) {
            tjDestroy(tj);
            return false;
        }
        // Four bytes a pixel, rows packed: the pitch of 0 passed below means width times pixel
        // size.
        std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        // Warnings (a truncated file decodes grey at the bottom) count as damage too.
        if (tjDecompress2(tj, data, size, px.data(), w, 0, h, TJPF_RGBA, TJFLAG_STOPONWARNING) != 0) {
            error = std::string("Damaged JPEG: ") + tjGetErrorStr2(tj);
            tjDestroy(tj);
            return false;
        }
        tjDestroy(tj);
        out.width = w;
        out.height = h;
        out.rgba = std::move(px);
        return true;
    }
    return error = "Not a PNG or JPEG picture", false;
}
