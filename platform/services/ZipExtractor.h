#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// Zip archives from outside, which may be hostile. The whole archive is checked before anything
// is written: an entry name that is absolute, has a drive letter, a ".." part, a backslash or a
// control character; a link or any entry that is neither a file nor a folder; too many entries;
// too much data once unpacked; an entry packed too tightly (a zip bomb); or entries whose bytes
// overlap, or whose packed sizes add up to more than the archive (the overlapping zip bomb)
// refuses the archive.
// A good archive is unpacked into a fresh folder beside the target, which then takes the
// target's place by rename: a failure at any point leaves the target as it was.
struct ZipLimits {
    size_t maxEntries = 1000;
    uint64_t maxTotalBytes = uint64_t{64} << 20;
    double maxRatio = 100;  // unpacked size over packed size, per entry
};

class ZipExtractor {
public:
    virtual ~ZipExtractor() = default;
    // Replaces the content of `targetDir` with the archive's.
    virtual bool extract(const std::filesystem::path& archive, const std::filesystem::path& targetDir,
                         std::string& error) = 0;
};

// libzip.
class LibzipExtractor : public ZipExtractor {
public:
    explicit LibzipExtractor(ZipLimits limits = {}) : limits_(limits) {}
    bool extract(const std::filesystem::path& archive, const std::filesystem::path& targetDir,
                 std::string& error) override;
    // Why an entry name may not be written, or empty when it may.
    static std::string badName(const std::string& name);

private:
    ZipLimits limits_;
};
