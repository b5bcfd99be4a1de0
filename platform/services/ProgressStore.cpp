#include "platform/services/ProgressStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace {

// Exactly one of ival / sval is set: the kind of the value. `sum` is the row's checksum; kvsum's
// one row holds the count of rows and the XOR of their checksums.
constexpr const char* kCreateTable =
    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT, sum INTEGER NOT NULL DEFAULT 0,"
    " CHECK ((ival IS NULL) <> (sval IS NULL))) WITHOUT ROWID";
constexpr const char* kCreateSummary =
    "CREATE TABLE kvsum(id INTEGER PRIMARY KEY CHECK (id = 1), rows INTEGER NOT NULL, total INTEGER NOT NULL)";
constexpr int kBusyTimeoutMs = 1000;  // another copy of the game writing at the same moment

// Describes why an attempt to open failed. The damaged flag steers recovery: with it set the file
// may be moved aside, without it the file stays where it is.
struct OpenError {
    int code = SQLITE_OK;
    std::string why;
    bool damaged = false;  // the file itself is bad, as opposed to trouble around it
};

// Opening leaves the handle null when SQLite could not allocate it, hence the text for null.
std::string errorText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Only these say the bytes themselves are wrong; busy, locked, I/O, full, permission and
// can't-open all leave a healthy file behind.
bool isDamage(int code) {
    // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267
    // & 0xff is 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Reads the error SQLite keeps for the latest failed call, so call this before doing anything else
// with the connection.
void setError(sqlite3* db, OpenError& err) {
    err.code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
    err.why = errorText(db);
    err.damaged = isDamage(err.code);
    // "disk I/O error" alone does not tell a full disk from a missing permission.
    const int primary = err.code & 0xff;
    const int sys = db ? sqlite3_system_errno(db) : 0;
    if (sys && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL))
        err.why += std::string(": ") + std::strerror(sys);
}

// Messages are one line each: the quick check's text and odd file names may hold newlines.
std::string oneLine(std::string text) {
    // Only ASCII control characters are replaced; the bytes of a multi-byte UTF-8 character are
    // all 0x80 or above and pass unchanged.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return text;
}

// Runs one statement to completion and collects the rows' columns as text.
bool query(sqlite3* db, const char* sql, std::vector<std::vector<std::string>>& rows, OpenError& err) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            auto& row = rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto* text = sqlite3_column_text(stmt, c);
                // An SQL NULL arrives as a null pointer and is stored as an empty string.
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
        }
    }
    // If preparing failed, rc still holds that error and the loop never ran. The error is read
    // before finalize, and finalizing a null statement is harmless.
    if (rc != SQLITE_DONE) setError(db, err);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

bool run(sqlite3* db, const char* sql, OpenError& err) {
    std::vector<std::vector<std::string>> rows;
    return query(db, sql, rows, err);
}

// Checksum of one row: FNV-1a over the key and the value with their lengths and kind, then a
// 64-bit finaliser, so that one flipped bit anywhere changes about half the bits of the sum.
void eat(uint64_t& h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
}
void eatNumber(uint64_t& h, uint64_t v) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
    eat(h, bytes, sizeof bytes);
}
int64_t rowChecksum(const std::string& key, bool isInt, int64_t i, const std::string& s) {
    uint64_t h = 0xcbf29ce484222325ull;
    eatNumber(h, key.size());
    eat(h, key.data(), key.size());
    eatNumber(h, isInt ? 1 : 2);
    if (isInt) {
        eatNumber(h, static_cast<uint64_t>(i));
    } else {
        eatNumber(h, s.size());
        eat(h, s.data(), s.size());
    }
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 31;
    return static_cast<int64_t>(h);
}

// Text as the store reads it back (in the file's text encoding, as a lookup compares it).
std::string columnText(sqlite3_stmt* stmt, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : std::string();
}

// A row as the store reads it: columns ival, sval, sum from `col` on.
struct Row {
    bool isInt = true;
    int64_t i = 0;
    std::string s;
    int64_t sum = 0;
};
Row rowAt(sqlite3_stmt* stmt, int col) {
    Row r;
    r.isInt = sqlite3_column_type(stmt, col) == SQLITE_INTEGER;
    if (r.isInt) {
        r.i = sqlite3_column_int64(stmt, col);
    } else {
        r.s = columnText(stmt, col + 1);
    }
    r.sum = sqlite3_column_int64(stmt, col + 2);
    return r;
}

// Keys in messages: short, and one line (oneLine() below cleans the rest).
std::string shownKey(const std::string& key) { return key.size() > 40 ? key.substr(0, 40) + "..." : key; }

enum class Schema { empty, beforeChecksums, current };

bool columnsAre(const std::vector<std::vector<std::string>>& cols,
                std::initializer_list<std::pair<const char*, const char*>> want) {
    if (cols.size() != want.size()) return false;
    size_t i = 0;
    for (const auto& [name, type] : want) {
        if (cols[i].size() < 3 || cols[i][1] != name || cols[i][2] != type) return false;
        ++i;
    }
    return true;
}

// The kv table must be ours, with or without its checksums; an empty database (e.g. a
// zero-length file) just gets one.
bool checkSchema(sqlite3* db, OpenError& err, Schema& schema) {
    std::vector<std::vector<std::string>> cols, sums;  // cid, name, type, notnull, default, pk
    if (!query(db, "PRAGMA table_info(kv)", cols, err) || !query(db, "PRAGMA table_info(kvsum)", sums, err))
        return false;
    if (cols.empty()) {
        std::vector<std::vector<std::string>> tables;
        if (!query(db, "SELECT count(*) FROM sqlite_master", tables, err)) return false;
        schema = Schema::empty;
        if (tables.empty() || tables[0].empty() || tables[0][0] == "0") return true;
        err = {SQLITE_CORRUPT, "not a progress store: it has no kv table", true};
        return false;
    }
    const bool keyIsPrimary = cols[0].size() > 5 && cols[0][5] == "1";
    if (keyIsPrimary && sums.empty() && columnsAre(cols, {{"key", "TEXT"}, {"ival", "INTEGER"}, {"sval", "TEXT"}})) {
        schema = Schema::beforeChecksums;
        return true;
    }
    if (keyIsPrimary &&
        columnsAre(cols, {{"key", "TEXT"}, {"ival", "INTEGER"}, {"sval", "TEXT"}, {"sum", "INTEGER"}}) &&
        columnsAre(sums, {{"id", "INTEGER"}, {"rows", "INTEGER"}, {"total", "INTEGER"}})) {
        schema = Schema::current;
        return true;
    }
    err = {SQLITE_CORRUPT, "not a progress store: its tables have other columns", true};
    return false;
}

bool step(sqlite3* db, sqlite3_stmt* stmt, int want, OpenError& err) {
    if (sqlite3_step(stmt) == want) return true;
    setError(db, err);
    return false;
}

// Every row against its checksum, and all of them against the summary.
bool checkRows(sqlite3* db, OpenError& err) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, ival, sval, sum FROM kv", -1, &stmt, nullptr) != SQLITE_OK) {
        setError(db, err);
        return false;
    }
    int64_t rows = 0;
    uint64_t total = 0;
    size_t bad = 0;
    std::string firstBad;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const std::string key = columnText(stmt, 0);
        const Row r = rowAt(stmt, 1);
        if (rowChecksum(key, r.isInt, r.i, r.s) != r.sum && bad++ == 0) firstBad = key;
        ++rows;
        total ^= static_cast<uint64_t>(r.sum);
    }
    if (rc != SQLITE_DONE) setError(db, err);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return false;
    if (bad) {
        err = {SQLITE_CORRUPT,
               "its row '" + shownKey(firstBad) + "' does not match its checksum" +
                   (bad > 1 ? " (and " + std::to_string(bad - 1) + " more)" : std::string()),
               true};
        return false;
    }
    std::vector<std::vector<std::string>> summary;
    if (!query(db, "SELECT rows, total FROM kvsum WHERE id = 1", summary, err)) return false;
    if (summary.size() != 1 || summary[0].size() != 2) {
        err = {SQLITE_CORRUPT, "its checksum summary is missing", true};
        return false;
    }
    if (summary[0][0] != std::to_string(rows) || summary[0][1] != std::to_string(static_cast<int64_t>(total))) {
        err = {SQLITE_CORRUPT,
               "its rows do not match their checksum summary (" + std::to_string(rows) + " rows, " + summary[0][0] +
                   " on record)",
               true};
        return false;
    }
    return true;
}

// Creates the tables of an empty database, or gives a store written before checksums its
// checksums; one transaction either way.
bool makeCurrent(sqlite3* db, Schema schema, OpenError& err) {
    if (!run(db, "BEGIN IMMEDIATE", err)) return false;
    bool ok = true;
    if (schema == Schema::empty) {
        ok = run(db, kCreateTable, err) && run(db, kCreateSummary, err) &&
             run(db, "INSERT INTO kvsum(id, rows, total) VALUES(1, 0, 0)", err);
    } else {
        ok = run(db, "ALTER TABLE kv ADD COLUMN sum INTEGER NOT NULL DEFAULT 0", err) && run(db, kCreateSummary, err);
        sqlite3_stmt* rows = nullptr;
        sqlite3_stmt* update = nullptr;
        ok = ok && sqlite3_prepare_v2(db, "SELECT key, ival, sval, 0 FROM kv", -1, &rows, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v2(db, "UPDATE kv SET sum = ?2 WHERE key = ?1", -1, &update, nullptr) == SQLITE_OK;
        if (!ok && err.code == SQLITE_OK) setError(db, err);
        int64_t count = 0;
        uint64_t total = 0;
        int rc = SQLITE_DONE;
        while (ok && (rc = sqlite3_step(rows)) == SQLITE_ROW) {
            const std::string key = columnText(rows, 0);
            const Row r = rowAt(rows, 1);
            const int64_t sum = rowChecksum(key, r.isInt, r.i, r.s);
            sqlite3_bind_int64(update, 2, sum);
            sqlite3_bind_text(update, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            ok = step(db, update, SQLITE_DONE, err);
            sqlite3_reset(update);
            ++count;
            total ^= static_cast<uint64_t>(sum);
        }
        if (ok && rc != SQLITE_DONE) {
            setError(db, err);
            ok = false;
        }
        sqlite3_finalize(rows);
        sqlite3_finalize(update);
        ok = ok && run(db,
                       ("INSERT INTO kvsum(id, rows, total) VALUES(1, " + std::to_string(count) + ", " +
                        std::to_string(static_cast<int64_t>(total)) + ")")
                           .c_str(),
                       err);
    }
    OpenError ignored;
    if (!(ok && run(db, "COMMIT", err))) {
        run(db, "ROLLBACK", ignored);
        return false;
    }
    return true;
}

bool writable(const fs::path& p) { return access(p.c_str(), W_OK) == 0; }

// A healthy file yields the single row "ok"; otherwise the rows describe problems, and the first
// three go into the message.
bool quickCheck(sqlite3* db, OpenError& err) {
    std::vector<std::vector<std::string>> check;
    if (!query(db, "PRAGMA quick_check", check, err)) return false;
    if (!check.empty() && !check[0].empty() && check[0][0] == "ok") return true;
    std::string text;
    for (size_t i = 0; i < check.size() && i < 3; ++i) text += (i ? "; " : "") + (check[i].empty() ? "" : check[i][0]);
    if (check.size() > 3) text += "; ...";
    err = {SQLITE_CORRUPT, "quick check failed: " + (text.empty() ? std::string("no result") : text), true};
    return false;
}

// A URI for sqlite3_open_v2 that names `file` exactly, whatever characters it holds.
std::string fileUri(const fs::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // A "?" in a file name would otherwise start the URI's query part and cut the path short; it
    // becomes %3F. The slash stays, as it separates folders.
    for (unsigned char c : fs::absolute(file).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

// Opens and checks the file; nothing is written unless it passed the checks. `immutable`
// reads a file whose journal files cannot be made (a read-only folder or file system).
sqlite3* openChecked(const fs::path& file, OpenError& err, bool& readOnly, bool& hasSums, bool immutable = false) {
    sqlite3* db = nullptr;
    const int rc = immutable ? sqlite3_open_v2((fileUri(file) + "?immutable=1").c_str(), &db,
                                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                             : sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool ok = rc == SQLITE_OK;
    if (!ok) setError(db, err);
    Schema schema = Schema::empty;
    if (ok) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        readOnly = immutable || sqlite3_db_readonly(db, "main") == 1;
        ok = quickCheck(db, err) && checkSchema(db, err, schema);
        // Known only once the header has been read: a write version SQLite does not know
        // leaves the file read-only.
        readOnly = immutable || sqlite3_db_readonly(db, "main") == 1;
    }
    if (ok && readOnly && !immutable && writable(file) && writable(file.has_parent_path() ? file.parent_path() : ".")) {
        err = {SQLITE_CORRUPT, "SQLite opens it read-only although it and its folder are writable", true};
        ok = false;
    }
    if (ok && !readOnly) {
        ok = run(db, "PRAGMA journal_mode=WAL", err) && run(db, "PRAGMA synchronous=FULL", err);
        if (ok && schema != Schema::current) {
            ok = makeCurrent(db, schema, err);
            schema = Schema::current;
        }
    }
    if (ok && schema == Schema::current) ok = checkRows(db, err);
    if (ok && readOnly && schema == Schema::empty) {
        // Nothing stored yet and nothing can be: the in-memory store is the same thing.
        err = {SQLITE_READONLY, "it is read-only"};
        ok = false;
    }
    hasSums = schema == Schema::current;
    if (!ok) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

// Looks at the link itself and not its target, so a dangling symbolic link still counts as a name
// in use.
bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// A missing file counts as 0 bytes, so to the callers an absent -wal and an empty one look the
// same.
uintmax_t sizeOf(const fs::path& p) {
    std::error_code ec;
    const uintmax_t n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

fs::path withSuffix(const fs::path& p, const char* suffix) { return fs::path(p) += suffix; }

// SQLite reads any short file as an empty database and would overwrite it. A file it cannot
// open is left to SQLite to report as a fault.
bool lacksSqliteHeader(const fs::path& file) {
    static constexpr char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                         'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    char head[sizeof kHeader] = {};
    in.read(head, sizeof head);
    const auto got = in.gcount();
    // One to fifteen bytes count as a wrong header, but zero bytes do not: an empty file is judged
    // separately by the callers.
    return got > 0 && (got < static_cast<std::streamsize>(sizeof head) || std::memcmp(head, kHeader, sizeof head) != 0);
}

// A schema format number this SQLite does not know makes the file unreadable for good; SQLite
// calls it a plain error, but only damage can put one there (every version since 2006 writes 4).
bool unknownSchemaFormat(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[48] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    const uint32_t format = uint32_t{head[44]} << 24 | uint32_t{head[45]} << 16 | uint32_t{head[46]} << 8 | head[47];
    return format > 4;
}

// The journals go along with the file, since a leftover one could be taken for part of the next
// file of that name.
void removeWithCompanions(const fs::path& file) {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(withSuffix(file, suffix), ignored);
}

// Online backup into a temporary file, then a rename: the copy is always whole.
bool saveCopy(sqlite3* db, const fs::path& copy, std::string& why) {
    const fs::path tmp = withSuffix(copy, ".tmp");
    // Clears what an interrupted run may have left, so the backup starts with a new file.
    removeWithCompanions(tmp);
    sqlite3* dest = nullptr;
    bool ok = sqlite3_open_v2(tmp.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* backup = sqlite3_backup_init(dest, "main", db, "main");
        // A page count of -1 copies the whole database in one step. The finish call stands before
        // "&& ok" so that it runs, and frees the backup, even when the step failed.
        ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
        OpenError err;
        // A plain rollback-journal file: it opens with no -wal beside it.
        ok = ok && run(dest, "PRAGMA journal_mode=DELETE", err);
    }
    // The text belongs to the connection and has to be copied before the close.
    if (!ok) why = errorText(dest);
    ok = sqlite3_close(dest) == SQLITE_OK && ok;
    std::error_code ec;
    // The copy is closed by now and the rename replaces the old one in a single step, so any
    // earlier failure leaves the previous copy in place.
    if (ok) fs::rename(tmp, copy, ec);
    if (ec) why = ec.message();
    if (!ok || ec) removeWithCompanions(tmp);
    return ok && !ec;
}

// Renames the file (and the journal files that belong to it, so the pair stays readable
// together and a stale journal cannot leak into the fresh store) to the first free
// "<name>.damaged-<n>".
bool moveAside(const fs::path& file, fs::path& aside, std::error_code& ec) {
    static constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
    for (int n = 1; n < 10000; ++n) {
        fs::path candidate = file;
        candidate += ".damaged-" + std::to_string(n);
        // A number is free only if the file name and its companion names are all unused. With
        // .damaged-1 present and a stray .damaged-2-wal, the file becomes .damaged-3.
        bool taken = pathExists(candidate);
        for (const char* suffix : kCompanions) taken = taken || pathExists(fs::path(candidate) += suffix);
        if (taken) continue;
        // The main file moves first: if that fails, nothing has changed yet and the caller gets
        // the reason.
        fs::rename(file, candidate, ec);
        if (ec) return false;
        for (const char* suffix : kCompanions) {
            const fs::path companion = fs::path(file) += suffix;
            std::error_code ignored;
            if (pathExists(companion)) fs::rename(companion, fs::path(candidate) += suffix, ignored);
        }
        aside = std::move(candidate);
        return true;
    }
    // Reached when all 9999 numbers are taken.
    ec = std::make_error_code(std::errc::file_exists);
    return false;
}

}  // namespace

// Takes ownership of the connection; a null one makes a store that lives in memory only.
ProgressStore::ProgressStore(Log& log, fs::path file, sqlite3* db) : log_(log), file_(std::move(file)), db_(db) {}

ProgressStore::~ProgressStore() {
    flush();
    for (sqlite3_stmt* stmt : {get_, putInt_, putString_, oldSum_, getSummary_, putSummary_}) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
}

std::unique_ptr<ProgressStore> ProgressStore::inMemory(Log& log) {
    return std::unique_ptr<ProgressStore>(new ProgressStore(log, {}, nullptr));
}

fs::path ProgressStore::lastGoodCopy(const fs::path& file) { return withSuffix(file, ".last-good"); }

std::unique_ptr<ProgressStore> ProgressStore::open(const fs::path& file, Log& log) {
    const std::string name = file.string();
    const fs::path copy = lastGoodCopy(file);
    auto say = [&](const std::string& line) { log.error(oneLine("Progress store " + name + " " + line)); };
    auto notSaved = [&](const std::string& what) {
        say(what + "; progress will not be saved this session.");
        return inMemory(log);
    };
    // Opens the file as it is; says nothing unless the last good copy cannot be refreshed.
    bool sawReadOnly = false;  // SQLite could only open the file for reading
    auto attempt = [&](OpenError& err, bool immutable = false) -> std::unique_ptr<ProgressStore> {
        bool readOnly = immutable, hasSums = true;
        sqlite3* db = openChecked(file, err, readOnly, hasSums, immutable);
        if (!immutable) sawReadOnly = readOnly;
        if (!db) return nullptr;
        std::unique_ptr<ProgressStore> store(new ProgressStore(log, file, db));
        store->readOnly_ = readOnly;
        store->hasSums_ = hasSums;
        if (!store->prepareStatements(hasSums)) {
            setError(db, err);
            return nullptr;
        }
        std::string why;
        if (!readOnly && !saveCopy(db, copy, why))
            say("could not refresh its last good copy " + copy.string() + " (" + why + ")");
        return store;
    };
    auto readOnlyStore = [&](std::unique_ptr<ProgressStore> store, const std::string& what) {
        say(what + "; progress will not be saved this session.");
        return store;
    };

    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

    OpenError err;
    const fs::file_type type = fs::status(file, ec).type();
    if ((type == fs::file_type::not_found || type == fs::file_type::none) &&
        fs::symlink_status(file, ec).type() == fs::file_type::symlink) {
        // It may point at a drive not mounted now: the link stays as the player made it.
        const fs::path target = fs::read_symlink(file, ec);
        return notSaved("is a link to " + target.string() + ", which is not there");
    }
    // Journal files another user's run left behind: SQLite would read through them and then
    // fail every write.
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path journal = withSuffix(file, suffix);
        struct stat st {};
        if (lstat(journal.c_str(), &st) != 0 || st.st_uid == geteuid() || access(journal.c_str(), R_OK | W_OK) == 0 ||
            errno == EROFS)
            continue;
        return notSaved("has a journal file " + journal.string() + " of another user (uid " +
                        std::to_string(st.st_uid) + ") that this one cannot write");
    }
    if (type == fs::file_type::not_found || type == fs::file_type::none) {
        if (auto store = attempt(err)) return store;
        return notSaved("could not be created (" + err.why + ")");
    }
    if (type == fs::file_type::directory) {
        err = {SQLITE_CANTOPEN, "it is a folder, not a file", true};
    } else if (type != fs::file_type::regular) {
        err = {SQLITE_CANTOPEN, "it is not a regular file", true};
    } else if (lacksSqliteHeader(file)) {
        err = {SQLITE_NOTADB, "it is not an SQLite file", true};
    } else if (unknownSchemaFormat(file)) {
        err = {SQLITE_NOTADB, "its header names an unknown schema format", true};
    } else if (sizeOf(file) == 0 && pathExists(copy) && sizeOf(withSuffix(file, "-wal")) == 0) {
        // Cut to nothing: an empty database to SQLite, but the player's progress is gone.
        err = {SQLITE_NOTADB, "it is empty", true};
    } else if (auto store = attempt(err)) {
        if (store->readOnly_) return readOnlyStore(std::move(store), "is read-only");
        return store;
    } else if (!err.damaged) {
        // Journal files that cannot be made (read-only folder or file system): read it as it is,
        // unless a journal holds writes that only it has.
        const int primary = err.code & 0xff;
        if ((primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_IOERR) &&
            sizeOf(withSuffix(file, "-wal")) == 0) {
            OpenError second;
            if (auto store = attempt(second, true))
                return readOnlyStore(std::move(store), sawReadOnly ? "is read-only"
                                                                   : "could not be opened for writing (" + err.why +
                                                                         "); reading it as it is");
        }
        return notSaved("could not be opened (" + err.why + ")");
    }

    const std::string damage = "is damaged (" + err.why + ")";
    std::string copyNote;
    if (pathExists(copy)) {
        // Check the copy where it will not disturb anything, then swap it in.
        const fs::path restoring = withSuffix(file, ".restoring");
        removeWithCompanions(restoring);
        fs::copy_file(copy, restoring, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            removeWithCompanions(restoring);
            return notSaved(damage + " and its last good copy " + copy.string() + " could not be restored (" +
                            ec.message() + ")");
        }
        OpenError copyErr;
        bool readOnly = false, hasSums = true;
        sqlite3* check = nullptr;
        // SQLite would take a short copy for an empty store and "restore" nothing.
        if (lacksSqliteHeader(restoring) || sizeOf(restoring) == 0 || unknownSchemaFormat(restoring))
            copyErr = {SQLITE_NOTADB,
                       sizeOf(restoring) == 0           ? "it is empty"
                       : unknownSchemaFormat(restoring) ? "its header names an unknown schema format"
                                                        : "it is not an SQLite file",
                       true};
        else
            check = openChecked(restoring, copyErr, readOnly, hasSums);
        const bool copyOk = check && !readOnly;
        sqlite3_close_v2(check);
        if (copyOk) {
            fs::path aside;
            if (!moveAside(file, aside, ec)) {
                removeWithCompanions(restoring);
                return notSaved(damage + " and could not be moved aside (" + ec.message() + ")");
            }
            fs::rename(restoring, file, ec);
            if (ec)
                return notSaved(damage + "; moved it to " + aside.string() +
                                " but could not put back its last good copy " + copy.string() + " (" + ec.message() +
                                ")");
            OpenError restoredErr;
            if (auto store = attempt(restoredErr)) {
                say(damage + "; moved it to " + aside.string() + " and restored its last good copy " + copy.string() +
                    ".");
                return store;
            }
            return notSaved(damage + "; moved it to " + aside.string() +
                            " but its restored last good copy could not be opened (" + restoredErr.why + ")");
        }
        removeWithCompanions(restoring);
        if (!copyErr.damaged)
            return notSaved(damage + " and its last good copy " + copy.string() + " could not be checked (" +
                            copyErr.why + ")");
        fs::path copyAside;
        if (!moveAside(copy, copyAside, ec))
            return notSaved(damage + "; its last good copy is damaged too (" + copyErr.why +
                            ") and could not be moved aside (" + ec.message() + ")");
        copyNote = "; its last good copy is damaged too (" + copyErr.why + "), moved it to " + copyAside.string();
    }
    fs::path aside;
    if (!moveAside(file, aside, ec)) return notSaved(damage + " and could not be moved aside (" + ec.message() + ")");
    err = {};
    if (auto store = attempt(err)) {
        say(damage + "; moved it to " + aside.string() + copyNote + " and started a fresh store.");
        return store;
    }
    return notSaved(damage + "; moved it to " + aside.string() + copyNote +
                    " but a fresh store could not be created (" + err.why + ")");
}

fs::path ProgressStore::defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored. The next choices are HOME, the user's passwd entry and
    // at last a folder relative to the working directory. A HOME of /home/player gives
    // /home/player/.local/share/busgame.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "busgame";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (home && *home) return fs::path(home) / ".local" / "share" / "busgame";
    return fs::path("busgame");
}

bool ProgressStore::prepareStatements(bool hasSums) {
    auto prepare = [&](const char* sql, sqlite3_stmt*& stmt) {
        return sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK;
    };
    // A store from before checksums that cannot be written is read as it is.
    if (!hasSums) return prepare("SELECT ival, sval, 0 FROM kv WHERE key = ?1", get_);
    return prepare("SELECT ival, sval, sum FROM kv WHERE key = ?1", get_) &&
           prepare("INSERT OR REPLACE INTO kv(key, ival, sval, sum) VALUES(?1, ?2, NULL, ?3)", putInt_) &&
           prepare("INSERT OR REPLACE INTO kv(key, ival, sval, sum) VALUES(?1, NULL, ?2, ?3)", putString_) &&
           prepare("SELECT sum FROM kv WHERE key = ?1", oldSum_) &&
           prepare("SELECT rows, total FROM kvsum WHERE id = 1", getSummary_) &&
           prepare("UPDATE kvsum SET rows = ?1, total = ?2 WHERE id = 1", putSummary_);
}

bool ProgressStore::read(const std::string& key, Value& out) const {
    if (auto it = sandbox_.find(key); it != sandbox_.end()) {
        out = it->second;
        return true;
    }
    if (auto it = held_.find(key); it != held_.end()) {
        out = it->second;
        return true;
    }
    if (!db_) return false;
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(get_);
    bool found = false;
    if (rc == SQLITE_ROW) {
        const Row r = rowAt(get_, 0);
        if (hasSums_ && rowChecksum(key, r.isInt, r.i, r.s) != r.sum) {
            // Changed behind this launch's back since it opened: not a value to go on with.
            if (!checksumErrorLogged_)
                log_.error(oneLine("Progress store " + file_.string() + ": could not read '" + shownKey(key) +
                                   "' (it does not match its checksum)"));
            checksumErrorLogged_ = true;
        } else {
            found = true;
            // Clamp values a foreign writer may have left outside our range.
            out = {r.isInt,
                   r.isInt ? static_cast<int32_t>(std::clamp<int64_t>(r.i, std::numeric_limits<int32_t>::min(),
                                                                      std::numeric_limits<int32_t>::max()))
                           : 0,
                   r.isInt ? std::string() : r.s};
            readErrorLogged_ = false;
        }
    } else if (rc == SQLITE_DONE) {
        readErrorLogged_ = false;
    } else if (!readErrorLogged_) {
        // Reads happen every frame in places; one line per run of failures is enough.
        log_.error("Progress store " + file_.string() + ": could not read '" + key + "' (" + errorText(db_) + ")");
        readErrorLogged_ = true;
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return found;
}

bool ProgressStore::writeRow(const std::string& key, const Value& value, int64_t& rows, uint64_t& total,
                             std::string& why) {
    sqlite3_bind_text(oldSum_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(oldSum_);
    if (rc == SQLITE_ROW)
        total ^= static_cast<uint64_t>(sqlite3_column_int64(oldSum_, 0));
    else if (rc == SQLITE_DONE)
        ++rows;
    sqlite3_reset(oldSum_);
    sqlite3_clear_bindings(oldSum_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        why = errorText(db_);
        return false;
    }
    const int64_t sum = rowChecksum(key, value.isInt, value.i, value.s);
    sqlite3_stmt* stmt = value.isInt ? putInt_ : putString_;
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value.isInt)
        sqlite3_bind_int(stmt, 2, value.i);
    else
        sqlite3_bind_text(stmt, 2, value.s.data(), static_cast<int>(value.s.size()), SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 3, sum);
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok) why = errorText(db_);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    total ^= static_cast<uint64_t>(sum);
    return ok;
}

bool ProgressStore::writeHeld(std::string& why) {
    if (!db_ || readOnly_) return false;
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = errorText(db_);
        return false;
    }
    int64_t rows = 0;
    uint64_t total = 0;
    bool ok = sqlite3_step(getSummary_) == SQLITE_ROW;
    if (ok) {
        rows = sqlite3_column_int64(getSummary_, 0);
        total = static_cast<uint64_t>(sqlite3_column_int64(getSummary_, 1));
    } else {
        why = sqlite3_errcode(db_) == SQLITE_DONE || sqlite3_errcode(db_) == SQLITE_OK
                  ? "its checksum summary is missing"
                  : errorText(db_);
    }
    sqlite3_reset(getSummary_);
    for (auto it = held_.begin(); ok && it != held_.end(); ++it) ok = writeRow(it->first, it->second, rows, total, why);
    if (ok) {
        sqlite3_bind_int64(putSummary_, 1, rows);
        sqlite3_bind_int64(putSummary_, 2, static_cast<int64_t>(total));
        ok = sqlite3_step(putSummary_) == SQLITE_DONE && sqlite3_changes(db_) == 1;
        if (!ok) why = sqlite3_changes(db_) == 0 ? "its checksum summary is missing" : errorText(db_);
        sqlite3_reset(putSummary_);
    }
    if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = errorText(db_);
        ok = false;
    }
    if (!ok && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

void ProgressStore::store(const std::string& key, Value value) {
    if (sandboxDepth_ > 0) {
        sandbox_[key] = std::move(value);
        return;
    }
    held_[key] = std::move(value);
    if (batchDepth_ == 0) commitHeld();
}

void ProgressStore::commitHeld() {
    if (!db_ || readOnly_ || held_.empty() || sandboxDepth_ > 0) return;
    std::string why;
    if (writeHeld(why)) {
        held_.clear();
        return;
    }
    const std::string first = "'" + shownKey(held_.begin()->first) + "'";
    log_.error(oneLine("Progress store " + file_.string() + ": could not save " + first +
                       (held_.size() > 1 ? " and " + std::to_string(held_.size() - 1) + " other value(s)" : "") + " (" +
                       why + ")"));
}

void ProgressStore::flush() {
    // An open transaction is saved when it ends, whole.
    if (!db_ || readOnly_ || held_.empty() || batchDepth_ > 0 || sandboxDepth_ > 0) return;
    std::string why;
    if (writeHeld(why)) {
        held_.clear();
        return;
    }
    log_.error("Progress store " + file_.string() + ": " + std::to_string(held_.size()) + " value(s) still unsaved (" +
               why + ")");
}

int32_t ProgressStore::getInt(const std::string& key) const { return getInt(key, 0); }

int32_t ProgressStore::getInt(const std::string& key, int32_t def) const {
    Value v;
    // A key that holds text gives the default, just like a missing key or a failed read.
    return read(key, v) && v.isInt ? v.i : def;
}

std::string ProgressStore::getString(const std::string& key) const {
    Value v;
    // A key that holds a number gives an empty string; the number is not converted.
    return read(key, v) && !v.isInt ? std::move(v.s) : std::string();
}

// True for either kind of value, held or stored. A read error also gives false, so false does not
// prove the key is absent.
bool ProgressStore::hasKey(const std::string& key) const {
    Value v;
    return read(key, v);
}

void ProgressStore::setInt(const std::string& key, int32_t value) { store(key, {true, value, {}}); }

void ProgressStore::setString(const std::string& key, const std::string& value) { store(key, {false, 0, value}); }

int32_t ProgressStore::saturatingAdd(int32_t a, int32_t b) {
    // Added in 64 bits so the sum cannot overflow before clamping: 2147483647 + 1 becomes
    // 2147483648 and is returned as 2147483647.
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A missing key or one holding text counts as 0, and its text is then replaced by the number. The
// result is the new total even when saving failed, since the value is then held.
int32_t ProgressStore::addInt(const std::string& key, int32_t delta) {
    const int32_t value = saturatingAdd(getInt(key), delta);
    setInt(key, value);
    return value;
}
