#pragma once
#include <filesystem>
#include <functional>
#include <string>

// The game's shipped content (scenes, prefabs, settings, fonts), read through one reader. The
// engine's is its content slot (EngineConfig::contentReader): empty, it reads the file system;
// the desktop build fills it with one backed by SDL_RWops, which also reads an Android app's
// packed assets. Not to be mixed up with the data folder (platform/services/DataFiles), where
// the game writes.
class ContentReader {
public:
    using Read = std::function<bool(const std::filesystem::path&, std::string& out, std::string& error)>;

    explicit ContentReader(Read read = {}) : read_(std::move(read)) {}

    // The whole file into `out`; false with a reason in `error` when it cannot be read.
    bool read(const std::filesystem::path& file, std::string& out, std::string& error) const {
        return read_ ? read_(file, out, error) : readFromDisk(file, out, error);
    }
    // Regular files only: a named pipe or a device in a content file's place would block the
    // game forever or never end. False with `error` ("not a regular file", or the system's
    // reason) when it cannot be read.
    static bool readFromDisk(const std::filesystem::path& file, std::string& out, std::string& error);

    // The game's content folder: share/busgame beside an installed program (its own folder's
    // ../share/busgame, holding settings.json and scenes/), else the one the build was made from.
    static std::filesystem::path contentDir();
    // The same rule for a given program file; `fallback` when nothing is installed beside it.
    static std::filesystem::path contentDirFor(const std::filesystem::path& program,
                                               const std::filesystem::path& fallback);

private:
    Read read_;
};
