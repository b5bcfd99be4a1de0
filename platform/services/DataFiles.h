#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Files under the app's persistent data folder, where the game writes (downloads and their
// records); the game's shipped content is read by core/ContentReader instead. Every path handed
// in, absolute or relative to the data folder, must stay inside it (after "..", symbolic links
// and the like are resolved); one that leaves it is refused with an error, and nothing outside
// is ever touched.
class DataFiles {
public:
    using Path = std::filesystem::path;
    virtual ~DataFiles() = default;

    // Empty when there is no data folder (a memory-only test engine): then every call fails.
    virtual const Path& dataDir() const = 0;

    virtual bool makeDirs(const Path& dir, std::string& error) = 0;
    // The folder and all it holds; a folder that is not there counts as removed.
    virtual bool removeTree(const Path& dir, std::string& error) = 0;
    virtual bool exists(const Path& p) const = 0;
    virtual bool isFile(const Path& p) const = 0;
    // Names of the regular files directly inside `dir` (no folders, no links), sorted.
    virtual bool list(const Path& dir, std::vector<std::string>& names, std::string& error) const = 0;
    // The whole file; refused when it is larger than `maxBytes`.
    virtual bool read(const Path& file, std::string& bytes, size_t maxBytes, std::string& error) const = 0;
    // Written to a temporary file in the same folder, flushed to disk, then renamed over `file`:
    // readers see the old content or the new, never a part.
    virtual bool writeAtomic(const Path& file, std::string_view bytes, std::string& error) = 0;
    virtual bool remove(const Path& file, std::string& error) = 0;

    // The absolute, resolved form of `p` when it lies inside `root` (or is `root` itself).
    static bool resolveInside(const Path& root, const Path& p, Path& out, std::string& error);
};

// The device's disk.
class DiskDataFiles : public DataFiles {
public:
    explicit DiskDataFiles(Path dataDir);
    const Path& dataDir() const override { return root_; }
    bool makeDirs(const Path& dir, std::string& error) override;
    bool removeTree(const Path& dir, std::string& error) override;
    bool exists(const Path& p) const override;
    bool isFile(const Path& p) const override;
    bool list(const Path& dir, std::vector<std::string>& names, std::string& error) const override;
    bool read(const Path& file, std::string& bytes, size_t maxBytes, std::string& error) const override;
    bool writeAtomic(const Path& file, std::string_view bytes, std::string& error) override;
    bool remove(const Path& file, std::string& error) override;

private:
    bool inside(const Path& p, Path& out, std::string& error) const;
    Path root_;
};
