/*
 * Keeps key-value progress in an SQLite file and falls back to memory when that file cannot be
 * used. Opening checks the file and refreshes a last good copy beside it; a damaged file is moved
 * aside and replaced by that copy or a fresh store. Values that cannot be written go into a held
 * map, which reads consult before the database. Flush, also run by the destructor, tries the held
 * values again when the store is writable. The store object owns the connection and its three
 * prepared statements.
 */
#include "platform/services/ProgressStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

// Exactly one of ival / sval is set: the kind of the value.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT,"
    " CHECK ((ival IS NULL) <> (sval IS NULL))) WITHOUT ROWID";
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

// The kv table must be ours; an empty database (e.g. a zero-length file) just gets one.
bool checkSchema(sqlite3* db, OpenError& err, bool& hasTable) {
    std::vector<std::vector<std::string>> cols;  // cid, name, type, notnull, default, pk
    if (!query(db, "PRAGMA table_info(kv)", cols, err)) return false;
    hasTable = !cols.empty();
    if (cols.empty()) {
        std::vector<std::vector<std::string>> tables;
        if (!query(db, "SELECT count(*) FROM sqlite_master", tables, err)) return false;
        // With no kv table, only a database without any entries is accepted; one that holds other
        // tables belongs to something else and must not be written to.
        if (tables.empty() || tables[0].empty() || tables[0][0] == "0") return true;
        err = {SQLITE_CORRUPT, "not a progress store: it has no kv table", true};
        return false;
    }
    // Rows come in column order, so this fixes the position of the columns as well as their names
    // and types.
    const bool ours = cols.size() == 3 && cols[0][1] == "key" && cols[0][2] == "TEXT" && cols[0][5] == "1" &&
                      cols[1][1] == "ival" && cols[1][2] == "INTEGER" && cols[2][1] == "sval" && cols[2][2] == "TEXT";
    if (!ours) err = {SQLITE_CORRUPT, "not a progress store: the kv table has other columns", true};
    return ours;
}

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
sqlite3* openChecked(const fs::path& file, OpenError& err, bool& readOnly, bool immutable = false) {
    sqlite3* db = nullptr;
    const int rc = immutable ? sqlite3_open_v2((fileUri(file) + "?immutable=1").c_str(), &db,
                                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                             : sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool ok = rc == SQLITE_OK;
    if (!ok) setError(db, err);
    bool hasTable = false;
    if (ok) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // SQLite may open a file read-only although writing was requested, so the actual mode is
        // asked for, not assumed.
        readOnly = sqlite3_db_readonly(db, "main") == 1;
        ok = quickCheck(db, err) && checkSchema(db, err, hasTable);
    }
    // These come after the checks because switching to WAL and creating the table can write to the
    // file. FULL makes SQLite sync the WAL at every commit, so a committed value does not wait for
    // a later checkpoint to be durable.
    if (ok && !readOnly)
        ok = run(db, "PRAGMA journal_mode=WAL", err) && run(db, "PRAGMA synchronous=FULL", err) &&
             run(db, kCreateTable, err);
    if (ok && readOnly && !hasTable) {
        // Nothing stored yet and nothing can be: the in-memory store is the same thing.
        err = {SQLITE_READONLY, "it is read-only"};
        ok = false;
    }
    if (!ok) {
        // A failed open can still return a handle that needs closing; a null one is accepted as
        // well.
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
    // Flushing needs the statements, and the statements need the connection, which fixes this
    // order. Finalize and close accept null, as in a store without a database.
    flush();
    for (sqlite3_stmt* stmt : {get_, putInt_, putString_}) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
}

std::unique_ptr<ProgressStore> ProgressStore::inMemory(Log& log) {
    return std::unique_ptr<ProgressStore>(new ProgressStore(log, {}, nullptr));
}

fs::path ProgressStore::lastGoodCopy(const fs::path& file) { return withSuffix(file, ".last-good"); }

// Every return hands back a store, if need be one in memory, so callers get no null. Trouble
// around a file leaves it in place, while damage leads on to the restore steps below. Each outcome
// that affects saving or replaces the file is logged through say.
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
    // Opens, checks and prepares a store, returning null with the reason in err. The immutable
    // mode leaves sawReadOnly alone, so that flag still describes the ordinary attempt when the
    // message is chosen.
    auto attempt = [&](OpenError& err, bool immutable = false) -> std::unique_ptr<ProgressStore> {
        bool readOnly = immutable;
        sqlite3* db = openChecked(file, err, readOnly, immutable);
        if (!immutable) sawReadOnly = readOnly;
        if (!db) return nullptr;
        std::unique_ptr<ProgressStore> store(new ProgressStore(log, file, db));
        store->readOnly_ = readOnly;
        if (!store->prepareStatements()) {
            // The store already owns the connection here; it stays open while the error is read
            // and closes when the store goes out of scope.
            setError(db, err);
            return nullptr;
        }
        std::string why;
        // The copy is refreshed only from a file that has just passed the checks, so a file that
        // fails them does not replace it. A failed refresh is logged but does not stop the store
        // from being used.
        if (!readOnly && !saveCopy(db, copy, why))
            say("could not refresh its last good copy " + copy.string() + " (" + why + ")");
        return store;
    };
    auto readOnlyStore = [&](std::unique_ptr<ProgressStore> store, const std::string& what) {
        say(what + "; progress will not be saved this session.");
        return store;
    };

    std::error_code ec;
    // A failure here is not reported by itself; the open that follows then fails and supplies the
    // reason.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

    OpenError err;
    // Cheap tests come first, and SQLite opens an existing file only if none of them matches. A
    // zero-length file counts as damaged only when a last good copy exists and the -wal is empty
    // or absent; otherwise it goes to SQLite like any other.
    const fs::file_type type = fs::status(file, ec).type();
    // A type of none means the status query itself failed; SQLite is left to try the path and name
    // the reason.
    if (type == fs::file_type::not_found || type == fs::file_type::none) {
        if (auto store = attempt(err)) return store;
        return notSaved("could not be created (" + err.why + ")");
    }
    if (type == fs::file_type::directory) {
        // Marked as damaged so that it takes the same way out: moved aside, which frees the name
        // for a store.
        err = {SQLITE_CANTOPEN, "it is a folder, not a file", true};
    } else if (type != fs::file_type::regular) {
        err = {SQLITE_CANTOPEN, "it is not a regular file", true};
    } else if (lacksSqliteHeader(file)) {
        err = {SQLITE_NOTADB, "it is not an SQLite file", true};
    } else if (sizeOf(file) == 0 && pathExists(copy) && sizeOf(withSuffix(file, "-wal")) == 0) {
        // Cut to nothing: an empty database to SQLite, but the player's progress is gone.
        err = {SQLITE_NOTADB, "it is empty", true};
    } else if (auto store = attempt(err)) {
        // Stored values can still be read; new ones stay in the held map and are gone when the
        // session ends.
        if (store->readOnly_) return readOnlyStore(std::move(store), "is read-only");
        return store;
    } else if (!err.damaged) {
        // Journal files that cannot be made (read-only folder or file system): read it as it is,
        // unless a journal holds writes that only it has.
        const int primary = err.code & 0xff;
        if ((primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_IOERR) &&
            sizeOf(withSuffix(file, "-wal")) == 0) {
            // Kept apart from err so that the messages below still give the reason the ordinary
            // attempt failed.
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
        // Copied and not renamed, so the last good copy remains if a later step fails.
        fs::copy_file(copy, restoring, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            removeWithCompanions(restoring);
            return notSaved(damage + " and its last good copy " + copy.string() + " could not be restored (" +
                            ec.message() + ")");
        }
        OpenError copyErr;
        bool readOnly = false;
        sqlite3* check = nullptr;
        // SQLite would take a short copy for an empty store and "restore" nothing.
        if (lacksSqliteHeader(restoring) || sizeOf(restoring) == 0)
            copyErr = {SQLITE_NOTADB, sizeOf(restoring) == 0 ? "it is empty" : "it is not an SQLite file", true};
        else
            check = openChecked(restoring, copyErr, readOnly);
        const bool copyOk = check && !readOnly;
        // Closing the last connection normally folds the WAL into the file and deletes it, so this
        // has to happen before the rename moves the main file alone.
        sqlite3_close_v2(check);
        if (copyOk) {
            fs::path aside;
            // The damaged file is touched only now that a usable replacement is ready; if it
            // cannot be moved, it stays where it was.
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
            // Reopens the file under its final name, since the connection used for checking is
            // closed. Success also refreshes the last good copy.
            if (auto store = attempt(restoredErr)) {
                say(damage + "; moved it to " + aside.string() + " and restored its last good copy " + copy.string() +
                    ".");
                return store;
            }
            return notSaved(damage + "; moved it to " + aside.string() +
                            " but its restored last good copy could not be opened (" + restoredErr.why + ")");
        }
        removeWithCompanions(restoring);
        // The copy could not be judged, for instance because of an I/O error, so both files stay
        // in place for a later start.
        if (!copyErr.damaged)
            return notSaved(damage + " and its last good copy " + copy.string() + " could not be checked (" +
                            copyErr.why + ")");
        fs::path copyAside;
        // Moved aside and not deleted, which keeps its contents and frees the name for the copy
        // the fresh store will make.
        if (!moveAside(copy, copyAside, ec))
            return notSaved(damage + "; its last good copy is damaged too (" + copyErr.why +
                            ") and could not be moved aside (" + ec.message() + ")");
        copyNote = "; its last good copy is damaged too (" + copyErr.why + "), moved it to " + copyAside.string();
    }
    fs::path aside;
    // Reached when there is no copy or the copy is damaged too; the way is then cleared for a new,
    // empty store.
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

bool ProgressStore::prepareStatements() {
    // Each writing statement fills one value column and sets the other to NULL. That satisfies the
    // table's CHECK and lets a key change between number and text.
    return sqlite3_prepare_v2(db_, "SELECT ival, sval FROM kv WHERE key = ?1", -1, &get_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv(key, ival, sval) VALUES(?1, ?2, NULL)", -1, &putInt_,
                              nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv(key, ival, sval) VALUES(?1, NULL, ?2)", -1, &putString_,
                              nullptr) == SQLITE_OK;
}

bool ProgressStore::read(const std::string& key, Value& out) const {
    // A held value is newer than the row in the database, so it has to win.
    if (auto it = held_.find(key); it != held_.end()) {
        out = it->second;
        return true;
    }
    if (!db_) return false;
    // SQLITE_STATIC makes SQLite use the key's own memory without copying; the key outlives the
    // binding, which is cleared before returning.
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(get_);
    bool found = false;
    if (rc == SQLITE_ROW) {
        found = true;
        if (sqlite3_column_type(get_, 0) == SQLITE_INTEGER) {
            // Clamp values a foreign writer may have left outside our range.
            const sqlite3_int64 v = sqlite3_column_int64(get_, 0);
            // A stored 3000000000 is returned as 2147483647; the row itself is not changed.
            out = {true,
                   static_cast<int32_t>(std::clamp<sqlite3_int64>(v, std::numeric_limits<int32_t>::min(),
                                                                  std::numeric_limits<int32_t>::max())),
                   {}};
        } else {
            const auto* text = sqlite3_column_text(get_, 1);
            // The byte count keeps text with an embedded zero byte whole. The string is copied
            // here because SQLite's pointer is not valid after the reset below.
            out = {false, 0,
                   text ? std::string(reinterpret_cast<const char*>(text),
                                      static_cast<size_t>(sqlite3_column_bytes(get_, 1)))
                        : std::string()};
        }
        readErrorLogged_ = false;
    } else if (rc == SQLITE_DONE) {
        // A missing key is a successful read, so it also allows the next failure to be logged.
        readErrorLogged_ = false;
    } else if (!readErrorLogged_) {
        // Reads happen every frame in places; one line per run of failures is enough.
        log_.error("Progress store " + file_.string() + ": could not read '" + key + "' (" + errorText(db_) + ")");
        readErrorLogged_ = true;
    }
    // Ends the read and makes the statement ready for the next key; a statement left on its row
    // would keep the read transaction open.
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return found;
}

bool ProgressStore::write(const std::string& key, const Value& value, std::string& why) {
    if (!db_) return false;
    // Value.isInt selects the statement, and with it the column that is filled.
    sqlite3_stmt* stmt = value.isInt ? putInt_ : putString_;
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value.isInt)
        sqlite3_bind_int(stmt, 2, value.i);
    else
        sqlite3_bind_text(stmt, 2, value.s.data(), static_cast<int>(value.s.size()), SQLITE_STATIC);
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    // Taken before the reset, as later calls on the connection may replace the error.
    if (!ok) why = errorText(db_);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
}

void ProgressStore::store(const std::string& key, Value value) {
    // Without a writable database the held map is the storage for this session, so nothing is
    // logged for each value.
    if (!db_ || readOnly_) {
        held_[key] = std::move(value);
        return;
    }
    std::string why;
    if (write(key, value, why)) {
        // An earlier failed write may have left an older value here, which would hide the one just
        // saved from read.
        held_.erase(key);
        return;
    }
    log_.error("Progress store " + file_.string() + ": could not save '" + key + "' (" + why + ")");
    // The value stays readable at once and flush can try it again.
    held_[key] = std::move(value);
}

void ProgressStore::flush() {
    if (!db_ || readOnly_ || held_.empty()) return;
    std::string why;
    // Erasing returns the next position, while a failed value stays held and the loop moves on.
    // The single log line below gives the reason of the latest failure.
    for (auto it = held_.begin(); it != held_.end();)
        it = write(it->first, it->second, why) ? held_.erase(it) : std::next(it);
    if (!held_.empty())
        log_.error("Progress store " + file_.string() + ": " + std::to_string(held_.size()) +
                   " value(s) still unsaved (" + why + ")");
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
