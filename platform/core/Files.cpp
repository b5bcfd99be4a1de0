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

std::filesystem::path Files::contentDirFor(const std::filesystem::path& program, const std::filesystem::path& fallback) {
    namespace fs = std::filesystem;
    if (program.empty()) return fallback;
    std::error_code ec;
    const fs::path dir = (program.parent_path() / ".." / "share" / "busgame").lexically_normal();
    if (fs::is_regular_file(dir / "settings.json", ec) && fs::is_directory(dir / "scenes", ec)) return dir;
    return fallback;
}

std::filesystem::path Files::contentDir() {
    // Found once: the program does not move while it runs.
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        return contentDirFor(ec ? std::filesystem::path() : self, BUSGAME_CONTENT_DIR);
    }();
    return dir;
}
