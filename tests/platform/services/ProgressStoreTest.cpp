/*
 * Runs the progress store against real files in a temporary directory made for each fixture test,
 * covering round trips, damage, locks, failed writes, transactions, checksums and a killed
 * process. The usual path is to write through a store, close it, tamper with the file by raw bytes
 * or a second SQLite connection, then reopen and compare. Closing by scope end or reset matters,
 * since a reopened store proves something about the disk only when the old one is gone. The
 * fixture's log is shared by the stores it opens, and its count of error lines shows whether a
 * problem was reported exactly once.
 */
#include "platform/services/ProgressStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string, so a missing file shows up as a mismatch against non-empty contents.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The fixed seed gives the same bytes on each run, so a failing damage case can be repeated.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

// Talks to the file behind the store's back, as another program (or a broken disk) would.
class RawDb {
public:
    // sqlite3_open creates a missing file, which the tests that build a database by hand rely on.
    explicit RawDb(const fs::path& p) { sqlite3_open(p.c_str(), &db_); }
    ~RawDb() { sqlite3_close(db_); }
    bool exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
    // Returns the first column of the first row as text. "<error>" stands for both a query that
    // fails and one that yields no row, so a missing table cannot pass for a count of "0".
    std::string firstValue(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string value = "<error>";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // Finalizing a null statement does nothing, so this also holds after a failed prepare.
        sqlite3_finalize(stmt);
        return value;
    }

private:
    sqlite3* db_ = nullptr;
};

// Stores are locals of the test bodies, so they are closed before TearDown deletes the directory
// under them, and before log_ is destroyed.
class ProgressStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "progress-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        log_.setEcho(false);
    }
    void TearDown() override {
        // The error_code overload reports failure instead of throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path file() const { return dir_ / "progress.db"; }
    // Where the nth damaged file is expected to go, counting from 1, in the same directory as the
    // store file.
    fs::path aside(int n) const { return dir_ / ("progress.db.damaged-" + std::to_string(n)); }
    std::unique_ptr<ProgressStore> open() { return ProgressStore::open(file(), log_); }

    // A genuine store file with enough rows to span several pages.
    std::string realStoreBytes() {
        // A name of its own keeps this away from file(), so making the sample does not create the
        // store under test.
        const fs::path other = dir_ / "source.db";
        {
            // The inner scope closes the store before its bytes are read; while it is open, recent
            // writes could still sit in a journal beside the main file.
            auto store = ProgressStore::open(other, log_);
            for (int i = 0; i < 400; ++i) store->setString("level" + std::to_string(i), std::string(40, 'x'));
        }
        return readBytes(other);
    }

    fs::path dir_;
    Log log_;
};

TEST_F(ProgressStoreTest, AbsentKeysReadAsDefaults) {
    auto store = open();
    EXPECT_EQ(store->getInt("Cash"), 0);
    EXPECT_EQ(store->getInt("Cash", 250), 250);
    EXPECT_EQ(store->getString("Name"), "");
    EXPECT_FALSE(store->hasKey("Cash"));
    // A stored 0 is a value, not an absence: the key now exists and the default of 250 no longer
    // applies. The empty string below follows the same rule.
    store->setInt("Cash", 0);
    EXPECT_TRUE(store->hasKey("Cash"));
    EXPECT_EQ(store->getInt("Cash", 250), 0);
    store->setString("Name", "");
    EXPECT_TRUE(store->hasKey("Name"));
    EXPECT_TRUE(log_.errors().empty());
}

TEST_F(ProgressStoreTest, ValuesRoundTripAndSurviveReopen) {
    const std::vector<std::pair<std::string, int32_t>> ints = {
        {"zero", 0}, {"one", 1}, {"minusOne", -1}, {"min", kMin}, {"max", kMax}};
    // Two literals need care. The utf8 one is split because "\x9f" followed directly by "e" would
    // be read as one longer hex escape. The nul one passes its length of 3, since building from a
    // plain C string would stop after "a".
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"empty", ""},
        {"plain", "Harbour Line"},
        {"utf8",
         "Stra\xc3\x9f"
         "e \xe2\x86\x92 Bahnhof"},
        {"it's; DROP TABLE kv;--", "quotes ' \" and ; in keys and values"},
        {"nul", std::string("a\0b", 3)},
    };
    // None of these parent folders exist, so opening the store has to create them.
    const fs::path nested = dir_ / "not" / "yet" / "made" / "progress.db";
    // The default of 7 is not among the expected numbers, so a key that was lost cannot pass by
    // accident. The same check runs on the live store and on the reopened one.
    auto check = [&](const ProgressStore& store) {
        for (const auto& [key, value] : ints) EXPECT_EQ(store.getInt(key, 7), value) << key;
        for (const auto& [key, value] : strings) EXPECT_EQ(store.getString(key), value) << key;
    };
    {
        auto store = ProgressStore::open(nested, log_);
        ASSERT_FALSE(store->isInMemory());
        for (const auto& [key, value] : ints) store->setInt(key, value);
        for (const auto& [key, value] : strings) store->setString(key, value);
        check(*store);
    }
    auto reopened = ProgressStore::open(nested, log_);
    check(*reopened);
    EXPECT_TRUE(log_.errors().empty());
}

TEST_F(ProgressStoreTest, IntAndStringKeysShareOneNameSpace) {
    {
        auto store = open();
        store->setInt("Bus", 3);
        store->setString("Bus0", "Citaro");
    }
    auto store = open();
    EXPECT_EQ(store->getInt("Bus"), 3);
    EXPECT_EQ(store->getString("Bus"), "");  // wrong kind reads as absent
    EXPECT_EQ(store->getString("Bus0"), "Citaro");
    // A default other than 0 tells "read as absent" apart from a text that was converted to 0.
    EXPECT_EQ(store->getInt("Bus0", -5), -5);

    // Writing the other kind replaces the value, in both directions.
    store->setString("Bus", "replaced");
    EXPECT_EQ(store->getInt("Bus", -5), -5);
    EXPECT_EQ(store->getString("Bus"), "replaced");
    store->setInt("Bus", 9);
    EXPECT_EQ(store->getString("Bus"), "");
    EXPECT_EQ(store->getInt("Bus"), 9);
    EXPECT_TRUE(store->hasKey("Bus"));
}

struct AddCase {
    int32_t a, b, sum;
};

TEST_F(ProgressStoreTest, ArithmeticSaturatesAtBothEnds) {
    // The cases sit on both sides of each limit. kMax - 1 plus 1 lands exactly on kMax, while plus
    // 2 would pass it by one and is clamped. Opposite extremes need no clamping: kMin + kMax is
    // exactly -1.
    const AddCase cases[] = {
        {0, 0, 0},           {kMax, 1, kMax},      {kMax - 1, 1, kMax},
        {kMax - 1, 2, kMax}, {kMax, kMax, kMax},   {kMax, -1, kMax - 1},
        {kMin, -1, kMin},    {kMin + 1, -1, kMin}, {kMin + 1, -2, kMin},
        {kMin, kMin, kMin},  {kMin, 1, kMin + 1},  {kMin, kMax, -1},
        {kMax, kMin, -1},    {-1000, 1500, 500},
    };
    auto store = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " + " << c.b);
        // Checks three results for each case: the bare function, the value addInt returns, and the
        // value read back, so the stored number cannot differ from the reported one.
        EXPECT_EQ(ProgressStore::saturatingAdd(c.a, c.b), c.sum);
        store->setInt("Cash", c.a);
        EXPECT_EQ(store->addInt("Cash", c.b), c.sum);
        EXPECT_EQ(store->getInt("Cash"), c.sum);
    }
    EXPECT_EQ(store->addInt("Fresh", -40), -40);  // absent counts as 0
    store->setString("Odd", "text");
    EXPECT_EQ(store->addInt("Odd", 5), 5);  // so does a string
    // Closes the store so that the -40 is read from the file; it came from an absent key, as 0 +
    // -40.
    store.reset();
    EXPECT_EQ(open()->getInt("Fresh"), -40);
}

TEST_F(ProgressStoreTest, DamagedFileIsMovedAsideIntactAndAFreshStoreStarts) {
    const std::string real = realStoreBytes();
    // The scribbled case below replaces bytes 12288 to 16383, the fourth 4096-byte block, and
    // keeps what follows. The sample must therefore be longer than 16384 bytes.
    ASSERT_GT(real.size(), 4u * 4096);
    struct Case {
        const char* name;
        std::string bytes;
        bool folder = false;
    };
    // The damage goes from obvious to subtle. SQLite's file header is 100 bytes long, so the
    // fourth case keeps a genuine header and spoils the rest, and the fifth spoils one block in
    // the middle. A folder in the file's place has to be handled as well.
    const Case cases[] = {
        {"garbage", randomBytes(8192, 1)},
        {"text file", "cash=100\nlevel=3\n"},
        {"truncated store", real.substr(0, real.size() / 2)},
        {"sqlite header then garbage", real.substr(0, 100) + randomBytes(real.size() - 100, 2)},
        {"one page scribbled", real.substr(0, 3 * 4096) + randomBytes(4096, 3) + real.substr(4 * 4096)},
        {"folder", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the directory frees the name aside(1) for each case and removes what earlier
        // cases left. The sample is already in memory, so losing source.db does no harm.
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        if (c.folder) {
            fs::create_directory(file());
            writeBytes(file() / "inside.txt", "keep me");
        } else {
            writeBytes(file(), c.bytes);
        }
        log_.clear();

        auto store = open();
        // ASSERT rather than EXPECT, because the next line indexes the first entry.
        ASSERT_EQ(log_.errors().size(), 1u);
        const std::string& line = log_.errors()[0];
        EXPECT_NE(line.find(file().string()), std::string::npos) << line;
        EXPECT_NE(line.find(aside(1).string()), std::string::npos) << line;
        if (c.folder)
            EXPECT_EQ(readBytes(aside(1) / "inside.txt"), "keep me");
        else
            EXPECT_EQ(readBytes(aside(1)), c.bytes);

        ASSERT_FALSE(store->isInMemory());
        // level0 was in the genuine sample, so its absence shows that rows are not salvaged from a
        // damaged file.
        EXPECT_FALSE(store->hasKey("level0"));
        store->setInt("Cash", 12);
        store.reset();
        // The replacement must be a real file that lasts: 12 is read by another store, and opening
        // it adds no second error line.
        EXPECT_EQ(open()->getInt("Cash"), 12);
        EXPECT_EQ(log_.errors().size(), 1u);
    }
}

TEST_F(ProgressStoreTest, ForeignDatabaseIsMovedAside) {
    {
        // The scope closes this connection, so the store meets a finished file: valid SQLite, but
        // holding somebody else's table.
        RawDb raw(file());
        ASSERT_TRUE(raw.exec("CREATE TABLE photos(id INTEGER PRIMARY KEY, data BLOB)"));
    }
    auto store = open();
    ASSERT_EQ(log_.errors().size(), 1u);
    // "0" means the photos table is still there and can be queried in the moved file; without it
    // the answer would be "<error>".
    EXPECT_EQ(RawDb(aside(1)).firstValue("SELECT count(*) FROM photos"), "0");
    store->setInt("Cash", 1);
    EXPECT_EQ(store->getInt("Cash"), 1);
}

TEST_F(ProgressStoreTest, EarlierDamagedCopiesAreNeverOverwritten) {
    // Name 1 is taken before the store has moved anything, so the two damaged files below must go
    // to 2 and 3.
    writeBytes(aside(1), "first");
    writeBytes(file(), "second");
    // The temporary store dies at the end of this statement, so the file is closed before the next
    // line overwrites it.
    open()->setInt("Cash", 5);
    writeBytes(file(), "third");
    auto store = open();
    EXPECT_EQ(readBytes(aside(1)), "first");
    EXPECT_EQ(readBytes(aside(2)), "second");
    EXPECT_EQ(readBytes(aside(3)), "third");
    // One line for each of the two opens that met a damaged file; finding a name already taken
    // adds none.
    EXPECT_EQ(log_.errors().size(), 2u);
    EXPECT_FALSE(store->hasKey("Cash"));
}

// SQLite reads a zero-length file as a valid empty database; nothing is lost, so no fuss.
TEST_F(ProgressStoreTest, ZeroLengthFileIsAnEmptyStore) {
    writeBytes(file(), "");
    auto store = open();
    EXPECT_TRUE(log_.errors().empty());
    EXPECT_FALSE(fs::exists(aside(1)));
    ASSERT_FALSE(store->isInMemory());
    store->setInt("Cash", 3);
    store.reset();
    EXPECT_EQ(open()->getInt("Cash"), 3);
}

TEST_F(ProgressStoreTest, UnwritableLocationFallsBackToMemory) {
    // A regular file cannot be a parent folder, so the path below fails for any user. Permission
    // bits would not stop a test run as root.
    writeBytes(dir_ / "plainfile", "x");
    const fs::path impossible = dir_ / "plainfile" / "progress.db";
    auto store = ProgressStore::open(impossible, log_);
    ASSERT_EQ(log_.errors().size(), 1u);
    EXPECT_NE(log_.errors()[0].find(impossible.string()), std::string::npos);
    EXPECT_TRUE(store->isInMemory());
    store->setInt("Cash", kMax);
    store->setString("Name", "Ann");
    // Memory mode keeps the file-backed rules: kMax + 1 stays at kMax, and the number read as a
    // string is empty.
    EXPECT_EQ(store->addInt("Cash", 1), kMax);
    EXPECT_EQ(store->getString("Name"), "Ann");
    EXPECT_EQ(store->getString("Cash"), "");
    EXPECT_EQ(readBytes(dir_ / "plainfile"), "x");
    // The count still stands at one, so writes made after the fallback are not reported as
    // failures.
    EXPECT_EQ(log_.errors().size(), 1u);
}

// A store file held by another program is healthy: it must stay where it is.
TEST_F(ProgressStoreTest, LockedFileIsLeftInPlace) {
    { open()->setInt("Cash", 77); }
    RawDb other(file());
    // In WAL mode readers get in even during an exclusive transaction. Going back to a rollback
    // journal makes the lock below shut them out too. The switch needs the file to itself, which
    // is why the store above is already closed.
    ASSERT_TRUE(other.exec("PRAGMA journal_mode=DELETE"));
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    {
        auto store = open();
        // One line and a store in memory, but nothing moved: being locked must not be taken for
        // damage.
        EXPECT_EQ(log_.errors().size(), 1u);
        EXPECT_TRUE(store->isInMemory());
        EXPECT_FALSE(fs::exists(aside(1)));
    }
    ASSERT_TRUE(other.exec("COMMIT"));
    // The in-memory store has closed and the lock is released, so the 77 comes from the untouched
    // file.
    EXPECT_EQ(open()->getInt("Cash"), 77);
}

TEST_F(ProgressStoreTest, FailedWriteIsLoggedKeptAndSavedByFlush) {
    auto store = open();
    store->setInt("Cash", 1);
    RawDb other(file());
    // Removing the table under the open store makes its next writes fail while the store itself
    // stays usable.
    ASSERT_TRUE(other.exec("DROP TABLE kv"));

    store->setInt("Cash", 500);
    store->setString("Name", "Ann");
    ASSERT_FALSE(log_.errors().empty());
    EXPECT_TRUE(log_.contains("'Cash'"));
    EXPECT_EQ(store->getInt("Cash"), 500);  // the session carries on with what it wrote
    EXPECT_EQ(store->getString("Name"), "Ann");

    const size_t errorsBefore = log_.errors().size();
    store->flush();
    // Two values are waiting, yet a failed flush adds one line, not one per value.
    EXPECT_EQ(log_.errors().size(), errorsBefore + 1);  // still failing: said once

    ASSERT_TRUE(
        other.exec("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT, sum INTEGER NOT NULL "
                   "DEFAULT 0, CHECK ((ival IS NULL) <> (sval IS NULL))) WITHOUT ROWID"));
    // The summary still describes the row dropped with the old table. Zeroing it matches the new
    // empty table; otherwise the rows and their summary would disagree when the file is opened
    // again.
    ASSERT_TRUE(other.exec("UPDATE kvsum SET rows = 0, total = 0"));
    store->flush();
    EXPECT_EQ(log_.errors().size(), errorsBefore + 1);
    // Read through the other connection, so the values are known to be in the file and not merely
    // held by the store.
    EXPECT_EQ(other.firstValue("SELECT ival FROM kv WHERE key = 'Cash'"), "500");
    EXPECT_EQ(other.firstValue("SELECT sval FROM kv WHERE key = 'Name'"), "Ann");
    store.reset();
    EXPECT_EQ(open()->getString("Name"), "Ann");  // held values were saved whole, with their checksums
    EXPECT_EQ(log_.errors().size(), errorsBefore + 1);
}

// Writes in a transaction are read at once, reach the file together when the outermost one
// ends, and a failed commit holds all of them for the next one.
TEST_F(ProgressStoreTest, TransactionCommitsItsWritesTogether) {
    auto store = open();
    store->setInt("Cash", 900);
    // A second connection sees committed data alone, which lets the test tell what the store has
    // read back from what has reached the file.
    RawDb other(file());
    {
        ProgressStore::Transaction purchase(*store);
        store->setString("Bus2", "Purchased");
        {
            ProgressStore::Transaction inner(*store);
            EXPECT_EQ(store->addInt("Cash", -300), 600);
        }
        // 900 - 300 = 600 is visible through the store at once, while the other connection below
        // still reads 900.
        EXPECT_EQ(store->getInt("Cash"), 600);
        EXPECT_EQ(other.firstValue("SELECT ival FROM kv WHERE key = 'Cash'"), "900") << "the inner end committed";
        EXPECT_EQ(other.firstValue("SELECT count(*) FROM kv WHERE key = 'Bus2'"), "0");
    }
    EXPECT_EQ(other.firstValue("SELECT ival FROM kv WHERE key = 'Cash'"), "600");
    EXPECT_EQ(other.firstValue("SELECT sval FROM kv WHERE key = 'Bus2'"), "Purchased");

    // A lock held elsewhere fails the commit: neither value is on disk, both are held.
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
    {
        // The other connection took the write lock with BEGIN IMMEDIATE, which still allows reads.
        // The commit is attempted when this guard is destroyed, so the failure shows up after the
        // block.
        ProgressStore::Transaction purchase(*store);
        store->setString("Bus3", "Purchased");
        store->addInt("Cash", -100);
    }
    EXPECT_TRUE(log_.contains("could not save")) << "no line for the failed commit";
    // 600 - 100 = 500 comes from the held writes, as the file still has 600.
    EXPECT_EQ(store->getInt("Cash"), 500);
    ASSERT_TRUE(other.exec("COMMIT"));
    // Releasing the lock does not save anything by itself; the held writes wait for the next
    // commit, here the one made on closing.
    EXPECT_EQ(other.firstValue("SELECT count(*) FROM kv WHERE key = 'Bus3'"), "0");
    store.reset();  // the close saves them, in one commit
    auto reopened = open();
    EXPECT_EQ(reopened->getInt("Cash"), 500);
    EXPECT_EQ(reopened->getString("Bus3"), "Purchased");
    // The single line belongs to the failed commit; the later save and the reopening add none.
    EXPECT_EQ(log_.errors().size(), 1u);
}

// A store written before rows had checksums: its values open unchanged and gain checksums, so
// a value changed behind the store's back afterwards is damage, not a new value.
TEST_F(ProgressStoreTest, StoreFromBeforeChecksumsGainsThem) {
    {
        RawDb raw(file());
        ASSERT_TRUE(raw.exec("PRAGMA journal_mode=WAL"));
        // The older layout lacks the sum column, and there is no kvsum table beside it.
        ASSERT_TRUE(
            raw.exec("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT,"
                     " CHECK ((ival IS NULL) <> (sval IS NULL))) WITHOUT ROWID"));
        // The CHECK wants exactly one of ival and sval to be set, so each row carries one NULL.
        ASSERT_TRUE(
            raw.exec("INSERT INTO kv VALUES('Cash', 4200, NULL), ('Bus1', NULL, 'Purchased'),"
                     " ('LevelNumber', 7, NULL)"));
    }
    {
        auto store = open();
        EXPECT_TRUE(log_.errors().empty()) << log_.errors().front();
        EXPECT_EQ(store->getInt("Cash"), 4200);
        EXPECT_EQ(store->getString("Bus1"), "Purchased");
        store->setInt("Tutorial", 2);
    }
    // Three old rows plus the Tutorial written above make 4, so the summary covers converted and
    // new rows alike.
    EXPECT_EQ(RawDb(file()).firstValue("SELECT rows FROM kvsum"), "4");
    auto again = open();
    EXPECT_TRUE(log_.errors().empty()) << log_.errors().front();
    EXPECT_EQ(again->getInt("LevelNumber"), 7);
    EXPECT_EQ(again->getInt("Tutorial"), 2);
    again.reset();
    // Changes the value but not its sum, which is what a change made outside the store looks like.
    // The store was closed just before, so the next open is the one to find it.
    RawDb(file()).exec("UPDATE kv SET ival = 999999 WHERE key = 'Cash'");
    auto restored = open();
    ASSERT_EQ(log_.errors().size(), 1u);
    EXPECT_NE(log_.errors()[0].find("'Cash' does not match its checksum"), std::string::npos) << log_.errors()[0];
    // 4200 comes from the last good copy: neither the altered 999999 nor the 0 of a fresh store.
    EXPECT_EQ(restored->getInt("Cash"), 4200);
}

// Rows changed, lost or added behind the store's back: each is damage, the file is set aside
// and the last good copy, checked the same way, comes back; a copy changed too gives way to a
// fresh store.
TEST_F(ProgressStoreTest, RowsThatDoNotMatchTheirChecksumsAreDamage) {
    // Each row pairs a change with part of the error line it must cause. Changing or copying a key
    // fails even with the sum carried along, so a sum is tied to its key. After a lost row the
    // remaining ones still match their own sums, and it is the summary that gives the loss away.
    const struct {
        const char* name;
        const char* sql;
        const char* says;
    } cases[] = {
        {"a value changed", "UPDATE kv SET ival = 1000000 WHERE key = 'Cash'", "'Cash' does not match"},
        {"a text changed", "UPDATE kv SET sval = 'Purchased' WHERE key = 'Bus4'", "'Bus4' does not match"},
        {"a key changed", "UPDATE kv SET key = 'Bus3' WHERE key = 'Bus2'", "'Bus3' does not match"},
        {"a value's kind changed", "UPDATE kv SET ival = 0, sval = NULL WHERE key = 'Bus4'", "'Bus4' does not"},
        {"a row lost", "DELETE FROM kv WHERE key = 'Bus2'", "do not match their checksum summary"},
        {"a row added with a copied checksum",
         "INSERT INTO kv SELECT 'Bus3', ival, sval, sum FROM kv WHERE key = 'Bus2'", "'Bus3' does not match"},
        {"a row moved",
         "INSERT INTO kv SELECT 'Bus3', NULL, sval, sum FROM kv WHERE key = 'Bus2';"
         "DELETE FROM kv WHERE key = 'Bus2'",
         "'Bus3' does not match"},
        {"the summary lost", "DELETE FROM kvsum", "summary is missing"},
    };
    // The first pass damages the file alone and expects a restore. The second makes the same
    // change in the copy and expects a fresh store.
    for (const bool copyToo : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (copyToo ? ", in the copy too" : ""));
            // Also removes the last good copy of the previous case, which could otherwise be
            // restored into this one.
            for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
            {
                // Two sessions are used so that the file and its copy differ, and the value read
                // at the end tells which of them was used.
                auto store = open();
                store->setInt("Cash", 300);
                store->setString("Bus2", "Purchased");
                store->setString("Bus4", "Locked");
            }
            open()->setInt("Cash", 50);  // the copy holds 300, the file 50
            log_.clear();
            // sqlite3_exec runs several statements separated by semicolons, which the moved-row
            // case needs. The temporary connection closes at the end of the line, before the store
            // opens.
            ASSERT_TRUE(RawDb(file()).exec(c.sql));
            if (copyToo) {
                ASSERT_TRUE(RawDb(ProgressStore::lastGoodCopy(file())).exec(c.sql));
            }
            auto store = open();
            ASSERT_EQ(log_.errors().size(), 1u);
            const std::string& line = log_.errors()[0];
            EXPECT_NE(line.find(c.says), std::string::npos) << line;
            EXPECT_TRUE(fs::exists(aside(1)));
            if (copyToo) {
                EXPECT_NE(line.find("fresh store"), std::string::npos) << line;
                EXPECT_FALSE(store->hasKey("Cash"));
            } else {
                EXPECT_NE(line.find("restored"), std::string::npos) << line;
                // 300 and not 50: the restored store goes back to the copy, so the last session's
                // change is lost with the damaged file.
                EXPECT_EQ(store->getInt("Cash"), 300);
                EXPECT_EQ(store->getString("Bus2"), "Purchased");
                EXPECT_EQ(store->getString("Bus4"), "Locked");
            }
        }
    }
}

// A row changed while the store is open: read as absent, with one line.
TEST_F(ProgressStoreTest, RowChangedDuringTheLaunchIsNotTrusted) {
    auto store = open();
    store->setInt("Cash", 80);
    store->setInt("LevelNumber", 3);
    // The second connection writes 80000 and leaves the sum made for 80, so the row stops matching
    // while the store is open.
    RawDb(file()).exec("UPDATE kv SET ival = 80000 WHERE key = 'Cash'");
    EXPECT_EQ(store->getInt("Cash", -1), -1);
    // Asked twice on purpose: the row is refused again, but the log below still holds one line.
    EXPECT_EQ(store->getInt("Cash", -1), -1);
    EXPECT_EQ(store->getInt("LevelNumber"), 3);
    ASSERT_EQ(log_.errors().size(), 1u);
    EXPECT_NE(log_.errors()[0].find("'Cash' (it does not match its checksum)"), std::string::npos);
}

// A pipe read may return fewer bytes than asked for, so this loops until the whole integer has
// arrived. End of file or an error gives false, and a value cut off by the kill is dropped, not
// counted as acknowledged.
bool readAck(int fd, int32_t& value) {
    char* p = reinterpret_cast<char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = read(fd, p + got, sizeof value - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Used by the child to write and by the parent to check, so both sides agree on the text for an
// index.
std::string expectedString(int32_t i) { return "route-" + std::to_string(i); }

// Every write acknowledged to the caller must survive the process dying at any instant.
TEST_F(ProgressStoreTest, AcknowledgedWritesSurviveKill) {
    constexpr int32_t kAcksBeforeKill = 200;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The fork comes before this test opens a store, because an SQLite connection must not be
    // carried into a child process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        Log log;
        log.setEcho(false);
        auto store = ProgressStore::open(file(), log);
        // The child leaves through _exit, which skips destructors and the fixture's teardown;
        // otherwise it could delete the directory the parent is about to check. The differing
        // codes show up in the parent's "child ended early" message.
        if (store->isInMemory()) _exit(2);
        for (int32_t i = 0; i < 1000000; ++i) {
            const std::string key = "k" + std::to_string(i);
            if (i % 2 == 0)
                store->setInt(key, i * 3 + 1);
            else
                store->setString(key, expectedString(i));
            // Checked before the index is sent, so a write that logged an error is never
            // acknowledged.
            if (!log.errors().empty()) _exit(3);
            // The index goes out after the setter has returned, so receiving it means the store
            // had accepted that write.
            if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
        }
        _exit(5);
    }
    // With the parent's own write end still open, the pipe would never report end of file and the
    // draining loop below would hang after the child's death.
    close(fds[1]);
    std::vector<int32_t> acks;
    int32_t ack = 0;
    while (static_cast<int32_t>(acks.size()) < kAcksBeforeKill && readAck(fds[0], ack)) acks.push_back(ack);
    // SIGKILL cannot be caught, so the child gets no chance to flush or close its store.
    kill(child, SIGKILL);
    while (readAck(fds[0], ack)) acks.push_back(ack);  // sent before it died
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended early, status " << status;
    ASSERT_GE(acks.size(), static_cast<size_t>(kAcksBeforeKill));

    // Checked on a plain connection before the store opens the file, since the store would move a
    // damaged one aside and hide the problem.
    EXPECT_EQ(RawDb(file()).firstValue("PRAGMA integrity_check"), "ok");
    auto store = open();
    EXPECT_TRUE(log_.errors().empty());
    // The child sends 0, 1, 2 and so on, so the nth acknowledgement must be n. For 4 the value is
    // 4 * 3 + 1 = 13, and for 5 it is "route-5". A write made after the last acknowledgement may
    // or may not be there and is not checked.
    for (size_t n = 0; n < acks.size(); ++n) {
        const int32_t i = acks[n];
        ASSERT_EQ(i, static_cast<int32_t>(n));
        const std::string key = "k" + std::to_string(i);
        if (i % 2 == 0)
            ASSERT_EQ(store->getInt(key, -1), i * 3 + 1) << key;
        else
            ASSERT_EQ(store->getString(key), expectedString(i)) << key;
    }
}

TEST(ProgressStoreDataDir, FollowsXdgThenHome) {
    // Copies the value, since the pointer from getenv may not survive the setenv calls below. An
    // empty optional keeps "not set" apart from "set to nothing".
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");

    setenv("HOME", "/home/driver", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(ProgressStore::defaultDataDir(), fs::path("/data/xdg/busgame"));
    // A relative XDG_DATA_HOME is passed over, so the result falls back to the folder under HOME,
    // just as when the variable is unset.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(ProgressStore::defaultDataDir(), fs::path("/home/driver/.local/share/busgame"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(ProgressStore::defaultDataDir(), fs::path("/home/driver/.local/share/busgame"));

    // Puts the environment back for later tests in this process. The checks above are EXPECTs, so
    // a failed one still reaches this loop.
    for (const auto& [name, value] : {std::pair{"XDG_DATA_HOME", xdg}, std::pair{"HOME", home}}) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
}

}  // namespace
