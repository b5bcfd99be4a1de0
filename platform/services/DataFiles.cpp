/*
 * Reads, writes, lists and removes files on disk, confined to one data folder. Each operation that
 * takes a path first sends it through inside(), which checks it against the root with
 * resolveInside(), and then works on the resolved path that comes back. Failures return false with
 * a message in `error`; exists() and isFile() drop the message and just answer false. The root
 * path is the only state, and while it is empty every operation fails.
 */
#include "platform/services/DataFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace {
// Reads errno, so call it right after the failed system call, before a close or unlink can
// overwrite it.
std::string sysError(const std::string& what, const fs::path& p) {
    return what + " " + p.string() + ": " + std::strerror(errno);
}

// Trailing separators dropped, so "dir/" and "dir" name the same folder.
fs::path trimmed(const fs::path& p) {
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}
}  // namespace

bool DataFiles::resolveInside(const Path& root, const Path& p, Path& out, std::string& error) {
    if (root.empty()) return error = "No data folder for " + p.string(), false;
    std::error_code ec;
    // The weak form resolves links in the part of the path that exists and keeps the rest, so
    // files and folders not yet created can be checked too.
    fs::path base = fs::weakly_canonical(fs::absolute(root, ec), ec);
    if (ec) return error = "Data folder " + root.string() + " cannot be resolved: " + ec.message(), false;
    fs::path whole = trimmed(p).is_absolute() ? trimmed(p) : base / trimmed(p);
    fs::path resolved = fs::weakly_canonical(whole.lexically_normal(), ec);
    if (ec) return error = "Path " + p.string() + " cannot be resolved: " + ec.message(), false;
    // Compared name by name, not as text: with base /data/app, the path /data/app2/x is refused at
    // "app2" although its text starts the same. A path equal to the base passes.
    auto b = base.begin(), r = resolved.begin();
    for (; b != base.end(); ++b, ++r)
        if (r == resolved.end() || *r != *b)
            return error = "Refused path outside the data folder: " + p.string(), false;
    out = resolved;
    return true;
}

DiskDataFiles::DiskDataFiles(Path dataDir) : root_(std::move(dataDir)) {}

bool DiskDataFiles::inside(const Path& p, Path& out, std::string& error) const {
    return resolveInside(root_, p, out, error);
}

bool DiskDataFiles::makeDirs(const Path& dir, std::string& error) {
    Path d;
    if (!inside(dir, d, error)) return false;
    std::error_code ec;
    // Returns false for a folder that already exists, so the result is ignored and the check below
    // decides.
    fs::create_directories(d, ec);
    if (ec || !fs::is_directory(d)) return error = "Cannot create folder " + d.string() + ": " + ec.message(), false;
    return true;
}

bool DiskDataFiles::removeTree(const Path& dir, std::string& error) {
    Path d, base;
    if (!inside(dir, d, error) || !inside(root_, base, error)) return false;
    if (d == base) return error = "Refused to remove the data folder itself", false;
    std::error_code ec;
    fs::remove_all(d, ec);  // does not follow links inside the tree
    if (ec) return error = "Cannot remove " + d.string() + ": " + ec.message(), false;
    return true;
}

bool DiskDataFiles::exists(const Path& p) const {
    Path r;
    std::string e;
    std::error_code ec;
    return inside(p, r, e) && fs::exists(r, ec);
}

bool DiskDataFiles::isFile(const Path& p) const {
    Path r;
    std::string e;
    std::error_code ec;
    return inside(p, r, e) && fs::is_regular_file(r, ec);
}

bool DiskDataFiles::list(const Path& dir, std::vector<std::string>& names, std::string& error) const {
    Path d;
    if (!inside(dir, d, error)) return false;
    std::error_code ec;
    fs::directory_iterator it(d, ec), end;
    if (ec) return error = "Cannot list " + d.string() + ": " + ec.message(), false;
    std::vector<std::string> found;
    for (; it != end; it.increment(ec)) {
        if (ec) return error = "Cannot list " + d.string() + ": " + ec.message(), false;
        std::error_code sec;
        // symlink_status looks at the entry itself, so a link to a regular file is left out.
        if (it->symlink_status(sec).type() == fs::file_type::regular) found.push_back(it->path().filename().string());
    }
    // Sorted before appending: entries the caller already had in `names` stay in front, in their
    // old order.
    std::sort(found.begin(), found.end());
    names.insert(names.end(), found.begin(), found.end());
    return true;
}

bool DiskDataFiles::read(const Path& file, std::string& bytes, size_t maxBytes, std::string& error) const {
    Path f;
    if (!inside(file, f, error)) return false;
    int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return error = sysError("Cannot open", f), false;
    struct stat st {};
    // Type and size are taken from the open descriptor, so they describe the very file being read
    // even if its name is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return error = "Not a regular file: " + f.string(), false;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return error = "File " + f.string() + " is larger than " + std::to_string(maxBytes) + " bytes", false;
    }
    std::string out;
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // One read may return less than asked: 10 bytes can arrive as 6, then 4. Zero means the file
    // ended early, which leaves `got` short and fails below.
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got != out.size()) return error = "Cannot read all of " + f.string(), false;
    // Set only after a full read, so a failure leaves the caller's `bytes` as they were.
    bytes = std::move(out);
    return true;
}

bool DiskDataFiles::writeAtomic(const Path& file, std::string_view bytes, std::string& error) {
    Path f;
    if (!inside(file, f, error)) return false;
    if (f.filename().empty()) return error = "No file name in " + file.string(), false;
    // A rename cannot cross file systems, hence the same folder. mkstemp fills in the X's in
    // place, so `tmpl` then holds the real name for the rename or unlink.
    std::string tmpl = (f.parent_path() / ("." + f.filename().string() + ".tmp-XXXXXX")).string();
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return error = sysError("Cannot create a temporary file beside", f), false;
    size_t put = 0;
    bool ok = true;
    while (put < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        put += static_cast<size_t>(n);
    }
    // Must come before the rename, or a power loss could leave the final name on incomplete data.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (ok)
        error = "";
    else
        error = sysError("Cannot write", f);
    // Closes in every case, but reports a close error only if nothing failed earlier, keeping the
    // first message.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = sysError("Cannot write", f);
    }
    if (ok && ::rename(tmpl.c_str(), f.c_str()) != 0) {
        ok = false;
        error = sysError("Cannot replace", f);
    }
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    int dfd = ::open(f.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The file is already replaced by now, so a folder that cannot be opened or flushed does not
    // fail the call.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool DiskDataFiles::remove(const Path& file, std::string& error) {
    Path f;
    if (!inside(file, f, error)) return false;
    std::error_code ec;
    // A file that is not there sets no error code, so it counts as removed.
    fs::remove(f, ec);
    if (ec) return error = "Cannot remove " + f.string() + ": " + ec.message(), false;
    return true;
}
