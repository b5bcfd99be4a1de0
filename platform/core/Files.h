#pragma once
#include <filesystem>
#include <functional>
#include <string>

// The one way content files are read. Headless it reads the file system; the desktop build
// swaps in a reader backed by SDL_RWops, which also reads an Android app's packed assets.
class Files {
public:
    using Reader = std::function<bool(const std::filesystem::path&, std::string& out, std::string& error)>;

    // The whole file into `out`; false with a reason in `error` when it cannot be read.
    static bool read(const std::filesystem::path& file, std::string& out, std::string& error);
    // Replaces the reader for the whole process; an empty one restores the file system's.
    static void setReader(Reader reader);
    static bool readFromDisk(const std::filesystem::path& file, std::string& out, std::string& error);

    // The game's content folder: share/busgame beside an installed program (its own folder's
    // ../share/busgame, holding settings.json and scenes/), else the one the build was made from.
    static std::filesystem::path contentDir();
    // The same rule for a given program file; `fallback` when nothing is installed beside it.
    static std::filesystem::path contentDirFor(const std::filesystem::path& program,
                                               const std::filesystem::path& fallback);
};
