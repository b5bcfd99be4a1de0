// A sandbox over the progress store: the game reads its own writes, the file never sees them.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/ProgressStore.h"

namespace {
namespace fs = std::filesystem;

// Opens its own read-only connection, so it returns what is committed to the file and nothing the
// store merely holds. Both the values and the checksum summary are dumped, each row as its columns
// followed by '|' with SQL NULL spelled "null", so two snapshots compare with a plain ==.
std::vector<std::string> rows(const fs::path& file) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (const char* sql : {"SELECT * FROM kv ORDER BY key", "SELECT * FROM kvsum"}) {
        sqlite3_stmt* st = nullptr;
        // A failed prepare leaves st null, so skipping the finalize leaks nothing.
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                row += (t ? reinterpret_cast<const char*>(t) : "null") + std::string("|");
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

struct SandboxedStore : ::testing::Test {
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "busgame-sandbox-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer; afterwards tmpl
        // holds the real directory name.
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
        file = dir / "progress.db";
        quiet();
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir, file;
    Log log;
    void quiet() { log.setEcho(false); }
};

TEST_F(SandboxedStore, WritesAreReadBackThenDroppedAndNeverReachTheFile) {
    auto store = ProgressStore::open(file, log);
    store->setInt("Cash", 100);
    store->setString("Bus1", "Purchased");
    const auto before = rows(file);
    {
        ProgressStore::Sandbox outer(*store);
        EXPECT_TRUE(store->isSandboxed());
        store->addInt("Cash", 5000);
        store->setString("Bus1", "");
        store->setInt("Tutorial", 3);
        {
            // What a purchase or a level's pay does: a transaction, and a flush for good measure.
            ProgressStore::Transaction t(*store);
            // Locals end in reverse order: this sandbox closes first, then the transaction, both
            // while the outer sandbox is still alive. Neither end may let LevelNumber out to the
            // file.
            ProgressStore::Sandbox inner(*store);
            store->setInt("LevelNumber", 4);
        }
        store->flush();
        // The sandboxed add starts from the stored value: 100 + 5000 = 5100.
        EXPECT_EQ(store->getInt("Cash"), 5100);
        EXPECT_EQ(store->getString("Bus1"), "");
        EXPECT_EQ(store->getInt("LevelNumber"), 4) << "an inner sandbox's end keeps the outer one's writes";
        EXPECT_TRUE(store->hasKey("Tutorial"));
        EXPECT_EQ(rows(file), before);
    }
    EXPECT_FALSE(store->isSandboxed());
    EXPECT_EQ(store->getInt("Cash"), 100);
    EXPECT_EQ(store->getString("Bus1"), "Purchased");
    // Keys first written inside the sandbox must vanish altogether, not come back as 0 or an empty
    // string.
    EXPECT_FALSE(store->hasKey("Tutorial"));
    EXPECT_FALSE(store->hasKey("LevelNumber"));
    EXPECT_EQ(rows(file), before);
    // Writes after it are the player's again.
    store->setInt("Cash", 200);
    // Closing first makes the next store read from disk, so the 200 seen there was really saved.
    store.reset();
    auto again = ProgressStore::open(file, log);
    EXPECT_EQ(again->getInt("Cash"), 200);
    EXPECT_FALSE(again->hasKey("Tutorial"));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(SandboxedStore, AStoreInMemoryKeepsItsValuesToo) {
    auto store = ProgressStore::inMemory(log);
    store->setInt("Cash", 7);
    {
        ProgressStore::Sandbox s(*store);
        store->setInt("Cash", 8);
        EXPECT_EQ(store->getInt("Cash"), 8);
    }
    EXPECT_EQ(store->getInt("Cash"), 7);
}

}  // namespace
