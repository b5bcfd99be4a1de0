#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

class Log;  // platform/Log.h: info(line), error(line)
struct sqlite3;
struct sqlite3_stmt;

// The game's persistent key-value store. Every value is a 32-bit integer or a text string;
// both kinds share one key space, so writing one kind to a key replaces whatever it held.
// Reading a key as the other kind reads as absent (0 / default / ""); hasKey() is still true.
//
// Each write is its own committed SQLite transaction (WAL, synchronous=FULL), so the value is
// on disk when the call returns; writes made while a Transaction is alive reach the disk
// together, in one commit, when it ends. A write that fails is logged and the value is held in
// memory, so the session stays consistent; flush() and the destructor try to save it again
// (all held values in one commit).
// Every row carries a checksum of its key and value, and a summary row the count of rows and
// their checksums combined, so a changed, lost or added row is damage and not a new value.
// Not thread-safe. The Log passed in must outlive the store.
class ProgressStore {
public:
    // Opens the store, creating the file and its folder. Never fails, and says at most one error
    // line. Only a damaged file (SQLite's corrupt or not-a-database result, a failed quick
    // check, another schema, a row or the summary that does not match its checksum, a file
    // SQLite will only read although it and its folder are writable, a non-empty file without
    // the SQLite header, or no file at all in its place) is moved aside to "<name>.damaged-<n>";
    // the last good copy, checked the same way, then takes its place, or a fresh store if that
    // copy is damaged too. Any other trouble (a full disk, journal files of another user, a
    // lock, a link to nowhere) leaves the file alone and this launch runs in memory. A
    // read-only file is read but never written. A store written before rows had checksums
    // gains them at its first writable open.
    // After every clean open the store is copied to lastGoodCopy(file).
    static std::unique_ptr<ProgressStore> open(const std::filesystem::path& file, Log& log);
    static std::filesystem::path lastGoodCopy(const std::filesystem::path& file);
    static std::unique_ptr<ProgressStore> inMemory(Log& log);
    // $XDG_DATA_HOME/busgame, else ~/.local/share/busgame.
    static std::filesystem::path defaultDataDir();

    int32_t getInt(const std::string& key) const;  // absent -> 0
    int32_t getInt(const std::string& key, int32_t def) const;
    std::string getString(const std::string& key) const;  // absent -> ""
    void setInt(const std::string& key, int32_t value);
    void setString(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key) const;
    // Retries writes that failed earlier; every successful write is already durable.
    void flush();
    // Saturates instead of wrapping (cash must never flip sign); returns the new value.
    int32_t addInt(const std::string& key, int32_t delta);
    static int32_t saturatingAdd(int32_t a, int32_t b);

    // Where the store lives; empty when it is in memory only.
    const std::filesystem::path& file() const { return file_; }
    bool isInMemory() const { return db_ == nullptr; }
    // Opened from a file this launch cannot write: writes stay in memory, quietly.
    bool isReadOnly() const { return readOnly_; }

    // Writes made while one lives are committed together when the outermost one ends: a
    // purchase takes the cash and gives the item in one commit, or neither reaches the disk.
    // Reads see the writes at once.
    class Transaction {
    public:
        explicit Transaction(ProgressStore& store) : store_(store) { ++store_.batchDepth_; }
        ~Transaction() {
            if (--store_.batchDepth_ == 0) store_.commitHeld();
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        ProgressStore& store_;
    };

    // While one lives, writes go to a layer of their own that reads see first, and nothing at all
    // reaches the file (held values wait too); when the outermost ends, that layer is dropped.
    // A demo plays on it, so whatever the game does meanwhile, the player's progress stays put.
    class Sandbox {
    public:
        explicit Sandbox(ProgressStore& store) : store_(store) { ++store_.sandboxDepth_; }
        ~Sandbox() {
            if (--store_.sandboxDepth_ == 0) store_.sandbox_.clear();
        }
        Sandbox(const Sandbox&) = delete;
        Sandbox& operator=(const Sandbox&) = delete;

    private:
        ProgressStore& store_;
    };
    bool isSandboxed() const { return sandboxDepth_ > 0; }

    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;
    ~ProgressStore();

private:
    struct Value {
        bool isInt = true;
        int32_t i = 0;
        std::string s;
    };

    ProgressStore(Log& log, std::filesystem::path file, sqlite3* db);
    bool prepareStatements(bool hasSums);
    bool read(const std::string& key, Value& out) const;  // false when absent
    // Writes every held value in one SQLite transaction; false (nothing written) on failure.
    bool writeHeld(std::string& why);
    bool writeRow(const std::string& key, const Value& value, int64_t& rows, uint64_t& total, std::string& why);
    void store(const std::string& key, Value value);
    void commitHeld();

    Log& log_;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;  // null: in-memory store, everything lives in held_
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* putInt_ = nullptr;
    sqlite3_stmt* putString_ = nullptr;
    sqlite3_stmt* oldSum_ = nullptr;
    sqlite3_stmt* getSummary_ = nullptr;
    sqlite3_stmt* putSummary_ = nullptr;
    // Values not (yet) on disk: failed writes, writes of an open transaction, or all values of
    // an in-memory store.
    std::map<std::string, Value> held_;
    int batchDepth_ = 0;
    std::map<std::string, Value> sandbox_;  // writes made inside a Sandbox
    int sandboxDepth_ = 0;
    mutable bool readErrorLogged_ = false;
    mutable bool checksumErrorLogged_ = false;  // said once a launch
    bool readOnly_ = false;
    bool hasSums_ = true;  // false only for a read-only store written before checksums
};
