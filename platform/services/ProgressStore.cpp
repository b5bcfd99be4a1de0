#include "platform/services/ProgressStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

struct OpenError {
    int code = SQLITE_OK;
    std::string why;
};

std::string errorText(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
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
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
        }
    }
    if (rc != SQLITE_DONE) {
        err.code = sqlite3_extended_errcode(db);
        err.why = errorText(db);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

bool run(sqlite3* db, const char* sql, OpenError& err) {
    std::vector<std::vector<std::string>> rows;
    return query(db, sql, rows, err);
}

// The kv table must be ours; an empty database (e.g. a zero-length file) just gets one.
bool checkSchema(sqlite3* db, OpenError& err) {
    std::vector<std::vector<std::string>> cols;  // cid, name, type, notnull, default, pk
    if (!query(db, "PRAGMA table_info(kv)", cols, err)) return false;
    if (cols.empty()) {
        std::vector<std::vector<std::string>> tables;
        if (!query(db, "SELECT count(*) FROM sqlite_master", tables, err)) return false;
        if (tables.empty() || tables[0].empty() || tables[0][0] == "0") return true;
        err = {SQLITE_CORRUPT, "not a progress store: it has no kv table"};
        return false;
    }
    const bool ours = cols.size() == 3 && cols[0][1] == "key" && cols[0][2] == "TEXT" &&
                      cols[0][5] == "1" && cols[1][1] == "ival" && cols[1][2] == "INTEGER" &&
                      cols[2][1] == "sval" && cols[2][2] == "TEXT";
    if (!ours) err = {SQLITE_CORRUPT, "not a progress store: the kv table has other columns"};
    return ours;
}

// Opens and checks the file; nothing is written unless it passed the checks.
sqlite3* openChecked(const fs::path& file, OpenError& err) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool ok = rc == SQLITE_OK;
    if (!ok) err = {db ? sqlite3_extended_errcode(db) : rc, errorText(db)};
    if (ok) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        std::vector<std::vector<std::string>> check;
        ok = query(db, "PRAGMA quick_check", check, err);
        if (ok && (check.empty() || check[0].empty() || check[0][0] != "ok")) {
            err = {SQLITE_CORRUPT, "integrity check failed: " +
                                       (check.empty() || check[0].empty() ? std::string("no result") : check[0][0])};
            ok = false;
        }
    }
    ok = ok && checkSchema(db, err);
    ok = ok && run(db, "PRAGMA journal_mode=WAL", err) && run(db, "PRAGMA synchronous=FULL", err) &&
         run(db, kCreateTable, err);
    if (!ok) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

// Busy or locked means another program holds a healthy file: leave it where it is.
bool looksDamaged(int code) {
    const int primary = code & 0xff;
    return primary != SQLITE_BUSY && primary != SQLITE_LOCKED && primary != SQLITE_NOMEM;
}

bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Renames the file (and the journal files that belong to it, so the pair stays readable
// together and a stale journal cannot leak into the fresh store) to the first free
// "<name>.damaged-<n>".
bool moveAside(const fs::path& file, fs::path& aside, std::error_code& ec) {
    static constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
    for (int n = 1; n < 10000; ++n) {
        fs::path candidate = file;
        candidate += ".damaged-" + std::to_string(n);
        bool taken = pathExists(candidate);
        for (const char* suffix : kCompanions) taken = taken || pathExists(fs::path(candidate) += suffix);
        if (taken) continue;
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
    ec = std::make_error_code(std::errc::file_exists);
    return false;
}

}  // namespace

ProgressStore::ProgressStore(Log& log, fs::path file, sqlite3* db)
    : log_(log), file_(std::move(file)), db_(db) {}

ProgressStore::~ProgressStore() {
    flush();
    for (sqlite3_stmt* stmt : {get_, putInt_, putString_}) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
}

std::unique_ptr<ProgressStore> ProgressStore::inMemory(Log& log) {
    return std::unique_ptr<ProgressStore>(new ProgressStore(log, {}, nullptr));
}

std::unique_ptr<ProgressStore> ProgressStore::open(const fs::path& file, Log& log) {
    const std::string name = file.string();
    auto attempt = [&](OpenError& err) -> std::unique_ptr<ProgressStore> {
        sqlite3* db = openChecked(file, err);
        if (!db) return nullptr;
        std::unique_ptr<ProgressStore> store(new ProgressStore(log, file, db));
        if (store->prepareStatements()) return store;
        err = {sqlite3_extended_errcode(db), errorText(db)};
        return nullptr;
    };

    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

    OpenError err;
    if (pathExists(file)) {
        if (fs::is_directory(file, ec)) {
            err = {SQLITE_CANTOPEN, "it is a folder, not a file"};
        } else if (auto store = attempt(err)) {
            return store;
        } else if (!looksDamaged(err.code)) {
            log.error("Progress store " + name + " could not be opened (" + err.why +
                      "); progress will not be saved this session.");
            return inMemory(log);
        }
        fs::path aside;
        if (!moveAside(file, aside, ec)) {
            log.error("Progress store " + name + " is damaged (" + err.why + ") and could not be moved aside (" +
                      ec.message() + "); progress will not be saved this session.");
            return inMemory(log);
        }
        log.error("Progress store " + name + " is damaged (" + err.why + "); moved it to " + aside.string() +
                  " and started a fresh store.");
        err = {};
    }
    if (auto store = attempt(err)) return store;
    log.error("Progress store " + name + " could not be created (" + err.why +
              "); progress will not be saved this session.");
    return inMemory(log);
}

fs::path ProgressStore::defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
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
    return sqlite3_prepare_v2(db_, "SELECT ival, sval FROM kv WHERE key = ?1", -1, &get_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv(key, ival, sval) VALUES(?1, ?2, NULL)", -1, &putInt_,
                              nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv(key, ival, sval) VALUES(?1, NULL, ?2)", -1,
                              &putString_, nullptr) == SQLITE_OK;
}

bool ProgressStore::read(const std::string& key, Value& out) const {
    if (auto it = held_.find(key); it != held_.end()) {
        out = it->second;
        return true;
    }
    if (!db_) return false;
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(get_);
    bool found = false;
    if (rc == SQLITE_ROW) {
        found = true;
        if (sqlite3_column_type(get_, 0) == SQLITE_INTEGER) {
            // Clamp values a foreign writer may have left outside our range.
            const sqlite3_int64 v = sqlite3_column_int64(get_, 0);
            out = {true, static_cast<int32_t>(std::clamp<sqlite3_int64>(v, std::numeric_limits<int32_t>::min(),
                                                                       std::numeric_limits<int32_t>::max())),
                   {}};
        } else {
            const auto* text = sqlite3_column_text(get_, 1);
            out = {false, 0,
                   text ? std::string(reinterpret_cast<const char*>(text),
                                      static_cast<size_t>(sqlite3_column_bytes(get_, 1)))
                        : std::string()};
        }
        readErrorLogged_ = false;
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

bool ProgressStore::write(const std::string& key, const Value& value, std::string& why) {
    if (!db_) return false;
    sqlite3_stmt* stmt = value.isInt ? putInt_ : putString_;
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value.isInt)
        sqlite3_bind_int(stmt, 2, value.i);
    else
        sqlite3_bind_text(stmt, 2, value.s.data(), static_cast<int>(value.s.size()), SQLITE_STATIC);
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok) why = errorText(db_);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
}

void ProgressStore::store(const std::string& key, Value value) {
    if (!db_) {
        held_[key] = std::move(value);
        return;
    }
    std::string why;
    if (write(key, value, why)) {
        held_.erase(key);
        return;
    }
    log_.error("Progress store " + file_.string() + ": could not save '" + key + "' (" + why + ")");
    held_[key] = std::move(value);
}

void ProgressStore::flush() {
    if (!db_ || held_.empty()) return;
    std::string why;
    for (auto it = held_.begin(); it != held_.end();)
        it = write(it->first, it->second, why) ? held_.erase(it) : std::next(it);
    if (!held_.empty())
        log_.error("Progress store " + file_.string() + ": " + std::to_string(held_.size()) +
                   " value(s) still unsaved (" + why + ")");
}

int32_t ProgressStore::getInt(const std::string& key) const { return getInt(key, 0); }

int32_t ProgressStore::getInt(const std::string& key, int32_t def) const {
    Value v;
    return read(key, v) && v.isInt ? v.i : def;
}

std::string ProgressStore::getString(const std::string& key) const {
    Value v;
    return read(key, v) && !v.isInt ? std::move(v.s) : std::string();
}

bool ProgressStore::hasKey(const std::string& key) const {
    Value v;
    return read(key, v);
}

void ProgressStore::setInt(const std::string& key, int32_t value) { store(key, {true, value, {}}); }

void ProgressStore::setString(const std::string& key, const std::string& value) { store(key, {false, 0, value}); }

int32_t ProgressStore::saturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t ProgressStore::addInt(const std::string& key, int32_t delta) {
    const int32_t value = saturatingAdd(getInt(key), delta);
    setInt(key, value);
    return value;
}
