#pragma once
#include <filesystem>
#include <string>

// Reads content files. Only regular files are read: a named pipe or a device in a content
// file's place would block the game forever or never end.
struct RegularFile {
    // False with `error` ("not a regular file", or the system's reason) when it cannot be read.
    static bool read(const std::filesystem::path& file, std::string& out, std::string& error);
};
