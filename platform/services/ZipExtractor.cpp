/*
 * Unpacks a zip archive into a folder so that the target changes only by renames at the very end.
 * The raw central directory is first read by hand to find entries that share bytes, then libzip
 * opens the archive and each entry's name, type, size and packing ratio is judged. Only after that
 * are entries written, into a fresh sibling folder, which is flushed and swapped with the target.
 * Helpers report failure through `error` and a bool, and extract() removes the fresh folder
 * whenever a later step fails.
 */
#include "platform/services/ZipExtractor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/services/CodecLibraries.h"

namespace fs = std::filesystem;

namespace {
// Discarding frees the archive without writing anything back, which fits one opened read-only.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// What the judging pass in extract() hands to the writing pass. `size` is the stated unpacked
// size, which writeEntry() holds the data to.
struct Entry {
    zip_uint64_t index = 0;
    std::string name;
    bool folder = false;
    zip_uint64_t size = 0;
};

// A unique name beside `target`, starting with a dot so listings of the parent skip it.
bool makeSibling(const fs::path& target, const char* what, fs::path& out, std::string& error) {
    // The new folder must share the target's parent, so that the later rename normally stays
    // within one file system; rename cannot cross from one to another. mkdtemp fills in the six X
    // characters in place, so `tmpl` then holds the real name.
    std::string tmpl = (target.parent_path() / ("." + target.filename().string() + "." + what + "-XXXXXX")).string();
    // The comma form used throughout sets `error` first and then returns the last value, here
    // false.
    if (!mkdtemp(tmpl.data()))
        return error = "Cannot create a folder beside " + target.string() + ": " + std::strerror(errno), false;
    out = tmpl;
    return true;
}

// Folders of an extraction cut short (the process killed mid-way) are cleared at the next one.
void removeLeftovers(const fs::path& target) {
    std::error_code ec;
    const std::string prefixNew = "." + target.filename().string() + ".new-";
    const std::string prefixOld = "." + target.filename().string() + ".old-";
    // Matches are collected first and deleted after the loop, so the directory is not changed
    // while it is being iterated. For a target named "pack", ".pack.new-a1B2c3" matches and
    // ".pack2.new-a1B2c3" does not.
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (n.rfind(prefixNew, 0) == 0 || n.rfind(prefixOld, 0) == 0) stale.push_back(it->path());
    }
    for (auto& p : stale) fs::remove_all(p, ec);
}

// Where each entry's local header and packed data lie in the archive, read from the central
// directory. libzip checks entries one by one; entries sharing their bytes (the overlapping
// zip bomb: a few kilobytes that unpack to gigabytes) only show when they are laid side by side.
struct Span {
    uint64_t from = 0, to = 0;  // [from, to): local header, name, extra field, packed data
    uint64_t packed = 0;
    std::string name;
};

// Reads at absolute positions with pread, so reads do not depend on a current file position. The
// descriptor is borrowed and must stay open as long as this object is used.
class Bytes {
public:
    explicit Bytes(int fd) : fd_(fd) {}
    bool read(uint64_t at, size_t n, std::string& out) const {
        out.resize(n);
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd_, out.data() + got, n - got, static_cast<off_t>(at + got));
            if (r < 0 && errno == EINTR) continue;
            // Zero means the file ended early. A partial read counts as failure, so on success
            // `out` holds exactly `n` bytes.
            if (r <= 0) return false;
            got += static_cast<size_t>(r);
        }
        return true;
    }

private:
    int fd_;
};

// Little-endian number of `n` bytes, built from the highest byte down: 50 4b 05 06 gives
// 0x06054b50. There is no bounds check, so the caller must know that `at + n` lies within `b`.
uint64_t le(const std::string& b, size_t at, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

// False when the directory cannot be read this way; libzip then judges the archive itself.
bool readSpans(const fs::path& archive, std::vector<Span>& spans, uint64_t& fileSize) {
    const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Closes the descriptor on each of the many early returns below.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // An end record alone takes 22 bytes, so nothing shorter can be a zip. The backward search
    // below also relies on this, since it subtracts 22 from the tail's length.
    if (::fstat(fd, &st) != 0 || st.st_size < 22) return false;
    fileSize = static_cast<uint64_t>(st.st_size);
    const Bytes file(fd);
    // The end record: 22 bytes and a comment of up to 65535.
    const uint64_t tailSize = std::min<uint64_t>(fileSize, 22 + 65535);
    std::string tail;
    if (!file.read(fileSize - tailSize, static_cast<size_t>(tailSize), tail)) return false;
    size_t end = std::string::npos;
    // Searches backwards from the last place an end record fits. The signature alone is not
    // enough: the comment length must also reach exactly to the end of the file. In a 122-byte
    // file without a comment the record is found at 100, as 100 + 22 + 0 = 122.
    for (size_t i = tail.size() - 22 + 1; i-- > 0;)
        if (le(tail, i, 4) == 0x06054b50 && i + 22 + le(tail, i + 20, 2) == tail.size()) {
            end = i;
            break;
        }
    if (end == std::string::npos) return false;
    const uint64_t endAt = fileSize - tailSize + end;
    uint64_t entries = le(tail, end + 10, 2), dirSize = le(tail, end + 12, 4), dirAt = le(tail, end + 16, 4);
    // A field filled with ones says the real value is in the zip64 end record. The 20-byte locator
    // directly before the ordinary end record gives that record's position.
    if (entries == 0xffff || dirSize == 0xffffffff || dirAt == 0xffffffff) {
        std::string locator, end64;
        if (endAt < 20 || !file.read(endAt - 20, 20, locator) || le(locator, 0, 4) != 0x07064b50) return false;
        if (!file.read(le(locator, 8, 8), 56, end64) || le(end64, 0, 4) != 0x06064b50) return false;
        entries = le(end64, 32, 8);
        dirSize = le(end64, 40, 8);
        dirAt = le(end64, 48, 8);
    }
    // Written as a subtraction so that huge 64-bit values cannot wrap around. It also bounds the
    // directory before memory is taken for it: each header needs at least 46 bytes, so 460 bytes
    // can describe at most 10 entries.
    if (dirAt > fileSize || dirSize > fileSize - dirAt || entries > dirSize / 46) return false;
    std::string dir;
    if (!file.read(dirAt, static_cast<size_t>(dirSize), dir)) return false;
    size_t at = 0;
    for (uint64_t i = 0; i < entries; ++i) {
        if (at + 46 > dir.size() || le(dir, at, 4) != 0x02014b50) return false;
        uint64_t packed = le(dir, at + 20, 4), unpacked = le(dir, at + 24, 4), offset = le(dir, at + 42, 4);
        const size_t nameLen = le(dir, at + 28, 2), extraLen = le(dir, at + 30, 2), commentLen = le(dir, at + 32, 2);
        // The three variable parts follow the fixed 46 bytes; checking their sum here lets the
        // name and extra field be read below without further tests.
        if (at + 46 + nameLen + extraLen + commentLen > dir.size()) return false;
        // Sizes and offset too large for 32 bits are in the zip64 extra field, in this order.
        for (size_t x = at + 46 + nameLen, xEnd = x + extraLen; x + 4 <= xEnd;) {
            const uint64_t id = le(dir, x, 2), len = le(dir, x + 2, 2);
            if (x + 4 + len > xEnd) break;
            if (id == 0x0001) {
                // Only fields holding the marker take up room in the extra field, so `f` moves on
                // only when one is filled. If just the offset is marked, the first 8 bytes are the
                // offset, not the unpacked size.
                size_t f = x + 4;
                for (uint64_t* field : {&unpacked, &packed, &offset})
                    if (*field == 0xffffffff && f + 8 <= x + 4 + len) {
                        *field = le(dir, f, 8);
                        f += 8;
                    }
            }
            x += 4 + len;
        }
        std::string local;
        if (offset > fileSize || !file.read(offset, 30, local) || le(local, 0, 4) != 0x04034b50) return false;
        Span span;
        span.name = dir.substr(at + 46, nameLen);
        span.from = offset;
        span.packed = packed;
        // The name and extra lengths come from the local header, because its extra field may
        // differ in length from the directory's copy. With offset 100, a 5-byte name and no extra
        // field, the data starts at 135.
        const uint64_t dataAt = offset + 30 + le(local, 26, 2) + le(local, 28, 2);
        // Clamped instead of wrapping, so an absurd packed size makes a span that reaches past
        // everything rather than a short one that seems to overlap nothing.
        span.to = packed > UINT64_MAX - dataAt ? UINT64_MAX : dataAt + packed;
        spans.push_back(std::move(span));
        at += 46 + nameLen + extraLen + commentLen;
    }
    return true;
}

// True means refused, with `error` set. False means no overlap was found or the directory could
// not be read here.
bool overlapping(const fs::path& archive, std::string& error) {
    std::vector<Span> spans;
    uint64_t fileSize = 0;
    if (!readSpans(archive, spans, fileSize)) return false;
    uint64_t packed = 0;
    // Each size is capped just above the file size: one oversized claim still tips the sum over
    // the limit, but cannot wrap it back to a small number.
    for (const Span& s : spans) packed += std::min<uint64_t>(s.packed, fileSize + 1);
    if (packed > fileSize)
        return error = "Archive refused: its entries claim more packed bytes than the archive's " +
                       std::to_string(fileSize),
               true;
    // Once sorted by start, comparing neighbours is enough, since any overlap also shows between
    // some adjacent pair. Spans [0, 50) and [50, 90) pass, as the end is exclusive; [0, 50) and
    // [40, 90) are refused.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].from < spans[i - 1].to)
            return error =
                       "Archive refused: the data of '" + spans[i - 1].name + "' and '" + spans[i].name + "' overlap",
                   true;
    return false;
}

// On failure the partly written file is left behind; the caller removes the whole fresh folder.
bool writeEntry(zip_t* z, const Entry& e, const fs::path& file, std::string& error) {
    std::unique_ptr<zip_file_t, EntryCloser> in(zip_fopen_index(z, e.index, 0));
    if (!in) return error = "Cannot read entry '" + e.name + "': " + zip_strerror(z), false;
    // A fresh folder: the file cannot exist yet, and no link is followed.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return error = "Cannot create " + file.string() + ": " + std::strerror(errno), false;
    std::vector<char> buf(64 * 1024);
    zip_uint64_t total = 0;
    bool ok = true;
    for (;;) {
        zip_int64_t n = zip_fread(in.get(), buf.data(), buf.size());
        if (n < 0) {
            error = "Damaged entry '" + e.name + "': " + zip_file_strerror(in.get());
            ok = false;
            break;
        }
        if (n == 0) break;
        // Counted before writing, so a block that goes over the stated size never reaches the
        // disk.
        total += static_cast<zip_uint64_t>(n);
        // The sizes in the directory were checked; the data may not claim more than they say.
        if (total > e.size) {
            error = "Entry '" + e.name + "' holds more than its stated size";
            ok = false;
            break;
        }
        // write() may take only part of the block, so `put` advances by what was accepted and an
        // interrupted call is repeated.
        for (zip_int64_t put = 0; put < n;) {
            ssize_t w = ::write(fd, buf.data() + put, static_cast<size_t>(n - put));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                error = "Cannot write " + file.string() + ": " + std::strerror(errno);
                ok = false;
                break;
            }
            put += w;
        }
        if (!ok) break;
    }
    if (ok && total != e.size) {
        error = "Entry '" + e.name + "' is shorter than its stated size";
        ok = false;
    }
    // Closing can report a late write error, so it counts as failure, but it does not replace an
    // earlier message.
    if (::close(fd) != 0 && ok) {
        error = "Cannot write " + file.string() + ": " + std::strerror(errno);
        ok = false;
    }
    return ok;
}
}  // namespace

std::string LibzipExtractor::badName(const std::string& name) {
    if (name.empty()) return "an empty name";
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return "a control character";
    // Backslashes separate folders where the archive may have been made; judged as slashes.
    if (name[0] == '/' || name[0] == '\\') return "an absolute path";
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return "a drive letter";
    // Compares whole parts between separators, so "a/../b" and "a\..\b" are refused while "a..b"
    // passes.
    size_t start = 0;
    for (;;) {
        size_t sep = name.find_first_of("/\\", start);
        std::string part = name.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
        if (part == "..") return "a \"..\" part";
        if (sep == std::string::npos) break;
        start = sep + 1;
    }
    return "";
}

bool LibzipExtractor::extract(const fs::path& archive, const fs::path& targetDir, std::string& error) {
    fs::path target = targetDir.lexically_normal();
    // A trailing slash leaves an empty file name: "/data/pack/" becomes "/data/pack". The sibling
    // names and the final rename need that last part.
    if (target.filename().empty()) target = target.parent_path();
    if (overlapping(archive, error)) return false;
    if (std::string why; !loadZip(why)) return error = "Archive reader could not start: " + why, false;
    int zerr = 0;
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
    if (!z) {
        // Without an archive handle, the open code has to be turned into text through a local
        // error object. The text is copied into `error` before that object is released.
        zip_error_t ze;
        zip_error_init_with_code(&ze, zerr);
        error = "Not a usable zip archive " + archive.string() + ": " + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return false;
    }
    zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count < 0) return error = "Cannot read the archive's directory: " + archive.string(), false;
    if (static_cast<uint64_t>(count) > limits_.maxEntries)
        return error = "Archive refused: " + std::to_string(count) + " entries, at most " +
                       std::to_string(limits_.maxEntries) + " allowed",
               false;

    // Every entry is judged before the first byte is written.
    std::vector<Entry> entries;
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        // Asks for the name as its raw stored bytes, without conversion. The flags must be tested
        // because libzip marks which fields it could fill in.
        if (zip_stat_index(z.get(), index, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
            return error = "Archive refused: entry " + std::to_string(i) + " cannot be read", false;
        Entry e{index, st.name, false, st.size};
        if (std::string why = badName(e.name); !why.empty())
            return error = "Archive refused: entry name with " + why, false;
        // badName() has already refused an empty name, so back() has a character to look at.
        e.folder = e.name.back() == '/';
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(z.get(), index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
            // Archives made on Unix keep the file mode in the upper 16 bits. A mode of 0 records
            // nothing, and the trailing slash alone then decides; otherwise the type must be a
            // file or folder and agree with the slash.
            mode_t mode = (attributes >> 16) & 0xffff;
            if (mode != 0) {
                if (S_ISLNK(mode)) return error = "Archive refused: '" + e.name + "' is a symbolic link", false;
                bool regular = S_ISREG(mode), dir = S_ISDIR(mode);
                if (!regular && !dir) return error = "Archive refused: '" + e.name + "' is not a plain file", false;
                if (dir != e.folder) return error = "Archive refused: '" + e.name + "' is not a plain file", false;
            }
        }
        if (e.folder && e.size != 0) return error = "Archive refused: folder entry '" + e.name + "' holds data", false;
        if (st.size > 0) {
            // The zero test comes first because it guards the division. At the default ratio of
            // 100, 5000 bytes packed into 50 pass, while 5000 packed into 49 are refused.
            if (st.comp_size == 0 ||
                static_cast<double>(st.size) / static_cast<double>(st.comp_size) > limits_.maxRatio)
                return error = "Archive refused: '" + e.name + "' is packed more than " +
                               std::to_string(static_cast<int>(limits_.maxRatio)) + " to 1",
                       false;
        }
        total += st.size;
        if (total > limits_.maxTotalBytes)
            return error =
                       "Archive refused: more than " + std::to_string(limits_.maxTotalBytes) + " bytes once unpacked",
                   false;
        entries.push_back(std::move(e));
    }

    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    // Must come before makeSibling(), whose new folder carries the same prefix and would be
    // deleted too. For the same reason only one extraction per target may run at a time.
    removeLeftovers(target);
    fs::path fresh;
    if (!makeSibling(target, "new", fresh, error)) return false;
    // Overwrites `ec` and may change errno, so the failure paths build their message before
    // calling it.
    auto discard = [&] { fs::remove_all(fresh, ec); };
    for (const Entry& e : entries) {
        // Joining an absolute name would replace `fresh` altogether; badName() has ruled that out
        // along with ".." parts, so the result stays below `fresh`.
        fs::path out = (fresh / e.name).lexically_normal();
        if (e.folder) {
            fs::create_directories(out, ec);
            if (ec) return error = "Cannot create " + out.string() + ": " + ec.message(), discard(), false;
            continue;
        }
        // An archive may list a file before its folder, or not list the folder at all, so parents
        // are created here as well.
        fs::create_directories(out.parent_path(), ec);
        if (ec) return error = "Cannot create " + out.parent_path().string() + ": " + ec.message(), discard(), false;
        if (!writeEntry(z.get(), e, out, error)) return discard(), false;
    }

    // One flush for all entries, so the content is on disk before it takes the old one's place.
    if (int dfd = ::open(fresh.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::syncfs(dfd);
        ::close(dfd);
    }
    // Swap: the old content steps aside, the new takes its name, the old goes.
    fs::path old;
    // Looks at the name itself without following a link, so a target that is a link, even a
    // dangling one, is moved aside as the link.
    bool hadOld = fs::exists(fs::symlink_status(target, ec));
    if (hadOld) {
        if (!makeSibling(target, "old", old, error)) return discard(), false;
        // Only the unique name is wanted. The empty folder has to go because a target that is a
        // file or link cannot be renamed onto a folder.
        fs::remove(old, ec);
        if (::rename(target.c_str(), old.c_str()) != 0)
            return error = "Cannot move " + target.string() + " aside: " + std::strerror(errno), discard(), false;
    }
    if (::rename(fresh.c_str(), target.c_str()) != 0) {
        error = "Cannot put the new content in place at " + target.string() + ": " + std::strerror(errno);
        // Puts the old content back under its name when the new one could not take it; the message
        // above was built first, while errno still belonged to the failed rename.
        if (hadOld) ::rename(old.c_str(), target.c_str());
        discard();
        return false;
    }
    // The new content is already in place, so a failure to delete the old does not fail the
    // extraction; removeLeftovers() tries again next time.
    if (hadOld) fs::remove_all(old, ec);
    return true;
}
