/*
 * Builds zip archives and PNG and JPEG pictures and returns their bytes as strings. makeZip()
 * writes through a temporary file and reads it back, while both picture makers encode the same
 * pixels from pattern(), so equal sizes and seeds give equal input. When a library call fails as a
 * whole, the result is an empty string and not an exception.
 */
#pragma once
// Archives and pictures made in memory for the download tests and the benchmark (libzip, libpng,
// TurboJPEG). Programs that include this link those libraries.
#include <png.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace promo {

struct ZipEntry {
    std::string name;
    std::string data;
    // Octal: 0100000 marks a regular file and 0644 its permissions. Other type bits work too, such
    // as 0120000 for a symbolic link.
    uint32_t unixMode = 0100644;  // 0: no Unix attributes written
    bool stored = false;          // no compression
    bool folder = false;
};

// The archive's bytes; empty when libzip refused to write it.
inline std::string makeZip(const std::vector<ZipEntry>& entries) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "busgame-zip-XXXXXX").string();
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return {};
    ::close(fd);
    int err = 0;
    // mkstemp has already created an empty file; ZIP_TRUNCATE starts a new archive over it.
    zip_t* z = zip_open(tmpl.c_str(), ZIP_TRUNCATE, &err);
    if (!z) return {};
    for (const ZipEntry& e : entries) {
        zip_int64_t idx;
        if (e.folder) {
            idx = zip_dir_add(z, e.name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            // The last 0 leaves the buffer with the caller. libzip reads it only in zip_close(),
            // so the entries must live until then.
            zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
            // With the overwrite flag a repeated name replaces the earlier entry.
            idx = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
            // The archive owns the source only once the add has succeeded.
            if (idx < 0) zip_source_free(src);
        }
        // A refused entry is left out and the rest are still written.
        if (idx < 0) continue;
        if (e.stored) zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
        // Unix modes sit in the upper 16 bits: 0100644 is 0x81A4 and becomes 0x81A40000.
        if (e.unixMode)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(e.unixMode) << 16);
    }
    // Nothing is written before zip_close(), and after a failure the archive is still open, so it
    // has to be discarded.
    if (zip_close(z) != 0) {
        zip_discard(z);
        return {};
    }
    std::ifstream in(tmpl, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::remove(tmpl.c_str());
    return ss.str();
}

// Pixels that do not compress to nothing, different per seed.
inline std::vector<uint8_t> pattern(int w, int h, uint32_t seed) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    // The + 1 keeps seed 0 from starting at zero, where the xorshift below would stay.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < px.size(); i += 4) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        size_t p = i / 4;
        // Red rises from left to right, for width 4 as 0, 63, 127, 191, and green does the same
        // downwards; blue is noise from 0 to 63.
        px[i] = static_cast<uint8_t>((p % w) * 255 / w);
        px[i + 1] = static_cast<uint8_t>((p / w) * 255 / h);
        px[i + 2] = static_cast<uint8_t>(x & 0x3f);
        px[i + 3] = 255;
    }
    return px;
}

inline std::string makePng(int w, int h, uint32_t seed = 1) {
    std::vector<uint8_t> px = pattern(w, h, seed);
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call has no buffer and only finds the size; the second one writes.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, px.data(), 0, nullptr)) return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, px.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

inline std::string makeJpeg(int w, int h, uint32_t seed = 1) {
    std::vector<uint8_t> px = pattern(w, h, seed);
    tjhandle tj = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    std::string out;
    if (tjCompress2(tj, px.data(), w, 0, h, TJPF_RGBA, &buf, &size, TJSAMP_420, 85, 0) == 0)
        out.assign(reinterpret_cast<char*>(buf), size);
    // TurboJPEG allocated the buffer itself, so it must be freed with tjFree.
    tjFree(buf);
    tjDestroy(tj);
    return out;
}

}  // namespace promo
