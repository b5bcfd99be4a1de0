#include "platform/core/Files.h"

#include "platform/core/RegularFile.h"

namespace {
Files::Reader& current() {
    static Files::Reader reader;
    return reader;
}
}  // namespace

bool Files::read(const std::filesystem::path& file, std::string& out, std::string& error) {
    if (const Reader& r = current()) return r(file, out, error);
    return readFromDisk(file, out, error);
}

void Files::setReader(Reader reader) { current() = std::move(reader); }

// Regular files only: a pipe or a device in a content file's place would hang the game.
bool Files::readFromDisk(const std::filesystem::path& file, std::string& out, std::string& error) {
    return RegularFile::read(file, out, error);
}
