/*
 * Reads the store through its own read-only SQLite connection and flattens each row to one string,
 * so two snapshots can be compared as plain lists.
 */
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

// Every row of a progress store's file, checksums and summary included: what a test compares to
// show a run left the store untouched.
inline std::vector<std::string> storeFileRows(const std::filesystem::path& file) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot read " << file;
        // SQLite usually hands back a handle even when opening fails, and it must still be closed.
        sqlite3_close(db);
        return rows;
    }
    // Sorting by key makes the result independent of storage order.
    for (const char* sql : {"SELECT * FROM kv ORDER BY key", "SELECT * FROM kvsum"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
            continue;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                // A row holding a and NULL becomes "a|null|".
                row += (t ? std::string(reinterpret_cast<const char*>(t)) : "null") + "|";
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}
