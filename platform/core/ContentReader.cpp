/*
 * Reads whole content files through POSIX calls and finds the folder they ship in. contentDir
 * resolves the running program's path once and lets contentDirFor choose between an installed
 * layout and the folder fixed at build time.
 */
#include "platform/core/ContentReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool ContentReader::readFromDisk(const std::filesystem::path& file, std::string& out, std::string& error) {
    // Non-blocking, so that opening a pipe with no writer returns at once; the type is checked
    // on the open descriptor, so nothing can be swapped in between.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (!ok) error = std::strerror(errno);
    if (ok && !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "not a regular file";
        ok = false;
    }
    out.clear();
    char buf[65536];
    while (ok) {
        // A read may return fewer bytes than asked for, so the loop goes on until 0, the end of
        // the file; one interrupted by a signal (EINTR) is tried again.
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = std::strerror(errno);
            ok = false;
        }
    }
    ::close(fd);
    return ok;
}

std::filesystem::path ContentReader::contentDirFor(const std::filesystem::path& program,
                                                   const std::filesystem::path& fallback) {
    namespace fs = std::filesystem;
    if (program.empty()) return fallback;
    std::error_code ec;
    // For /opt/game/bin/run this gives /opt/game/share/busgame. Both checks below must hold, and
    // with ec a failed lookup counts as a no instead of throwing.
    const fs::path dir = (program.parent_path() / ".." / "share" / "busgame").lexically_normal();
    if (fs::is_regular_file(dir / "settings.json", ec) && fs::is_directory(dir / "scenes", ec)) return dir;
    return fallback;
}

std::filesystem::path ContentReader::contentDir() {
    // Found once: the program does not move while it runs.
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        return contentDirFor(ec ? std::filesystem::path() : self, BUSGAME_CONTENT_DIR);
    }();
    return dir;
}
