#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzEntries.h"
#include "platform/services/ZipExtractor.h"

namespace fs = std::filesystem;

namespace fuzzing {
namespace {

// One folder per process, on a memory file system when there is one; emptied for each input.
struct Folder {
    fs::path path;
    Folder() {
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "busgame-fuzz-zip-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

const fs::path& folder() {
    static const Folder dir;
    return dir.path;
}

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Any bytes as a downloaded archive, under small caps: either the target holds exactly what was
// unpacked, inside it and within the caps, or the archive is refused with an error and the
// target keeps its last content. Nothing is ever written beside the target.
int zip(const uint8_t* data, size_t size) {
    if (folder().empty()) return -1;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder(), ec)) fs::remove_all(e.path(), ec);
    const fs::path archive = folder() / "a.zip", outside = folder() / "data", target = outside / "CP Plugin";
    fs::create_directories(target, ec);
    std::ofstream(target / "last.png", std::ios::binary) << "last good";
    std::ofstream(archive, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    ZipLimits caps;
    caps.maxEntries = 64;
    caps.maxTotalBytes = 1 << 20;
    LibzipExtractor extractor(caps);
    std::string error;
    const bool ok = extractor.extract(archive, target, error);
    for (const auto& e : fs::directory_iterator(outside, ec))
        if (e.path() != target) fail("something was written beside the target: " + e.path().filename().string());
    if (ok) {
        uint64_t total = 0;
        size_t count = 0;
        for (auto it = fs::recursive_directory_iterator(target, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_symlink()) fail("an unpacked link");
            if (it->is_regular_file()) total += it->file_size();
            ++count;
        }
        if (total > caps.maxTotalBytes) fail("more unpacked than the cap allows");
        if (count > caps.maxEntries) fail("more entries unpacked than the cap allows");
    } else {
        if (error.empty()) fail("a refused archive without an error text");
        if (readBytes(target / "last.png") != "last good") fail("a refused archive changed the last content");
    }
    for (const auto& e : fs::directory_iterator(folder(), ec)) fs::remove_all(e.path(), ec);
    return 0;
}

}  // namespace fuzzing
