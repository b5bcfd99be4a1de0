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
};
