/*
 * Checks the file service that works within one data folder: writing, reading, listing and
 * removing inside it, and refusal of paths that lead out of it. Each test gets its own data folder
 * nested in an outer temporary folder, so there is a real file just outside whose survival can be
 * checked. Calls report failure by returning false and filling an error text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/services/DataFiles.h"

namespace fs = std::filesystem;

namespace {
class FileServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "busgame-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        outer_ = tmpl;
        data_ = outer_ / "data";
        fs::create_directories(data_);
        std::ofstream(outer_ / "outside.txt") << "keep me";
    }
    // remove_all deletes symbolic links themselves without following them, so the links the tests
    // make do not lead it elsewhere.
    void TearDown() override { fs::remove_all(outer_); }
    fs::path outer_, data_;
};
}  // namespace

TEST_F(FileServiceTest, WritesReadsListsAndRemovesInsideTheDataFolder) {
    DiskDataFiles files(data_);
    std::string error, bytes;
    // An absolute path with a trailing slash here, a relative one on the next line: both have to
    // end up in the same folder under data_.
    ASSERT_TRUE(files.makeDirs(data_.string() + "/CP Plugin/", error)) << error;
    ASSERT_TRUE(files.writeAtomic("CP Plugin/b.png", "two", error)) << error;
    ASSERT_TRUE(files.writeAtomic(data_ / "CP Plugin" / "a.jpg", "one", error)) << error;
    ASSERT_TRUE(files.writeAtomic(data_ / "CP Plugin" / "a.jpg", "uno", error)) << error;  // replaced whole
    ASSERT_TRUE(files.makeDirs(data_ / "CP Plugin" / "sub", error));
    // Looks like an image by name but leads out of the data folder. It serves two checks: list
    // must leave it out, and removeTree must delete the link and not its target.
    fs::create_symlink(outer_ / "outside.txt", data_ / "CP Plugin" / "link.png");
    std::vector<std::string> names;
    ASSERT_TRUE(files.list(data_ / "CP Plugin", names, error)) << error;
    // b.png was written first, so this order also shows that the names come back sorted.
    EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.png"}));  // no folder, no link, no temporary file
    ASSERT_TRUE(files.read(data_ / "CP Plugin" / "a.jpg", bytes, 100, error)) << error;
    EXPECT_EQ(bytes, "uno");
    // "uno" has 3 bytes against a cap of 2. The read fails as a whole instead of returning the
    // first 2 bytes.
    EXPECT_FALSE(files.read(data_ / "CP Plugin" / "a.jpg", bytes, 2, error));  // over the cap
    EXPECT_NE(error.find("larger than 2 bytes"), std::string::npos) << error;
    EXPECT_TRUE(files.isFile(data_ / "CP Plugin" / "b.png"));
    EXPECT_FALSE(files.isFile(data_ / "CP Plugin"));
    EXPECT_TRUE(files.exists(data_ / "CP Plugin"));
    ASSERT_TRUE(files.removeTree(data_ / "CP Plugin", error)) << error;
    EXPECT_FALSE(files.exists(data_ / "CP Plugin"));
    EXPECT_TRUE(fs::exists(outer_ / "outside.txt"));  // the link's target was not followed
    // Removing what does not exist counts as success, so callers need not check first.
    EXPECT_TRUE(files.removeTree(data_ / "never there", error));
}

TEST_F(FileServiceTest, PathsThatLeaveTheDataFolderAreRefused) {
    DiskDataFiles files(data_);
    // data/escape/outside.txt lies inside by its text and outside once the link is resolved, so
    // comparing path strings is not enough.
    fs::create_symlink(outer_, data_ / "escape");
    std::string error, bytes;
    // The last entry is the sibling folder data2, which begins with the same characters as data; a
    // bare prefix comparison would let it through.
    const fs::path outside[] = {outer_ / "outside.txt", data_ / ".." / "outside.txt",
                                "../outside.txt",       data_ / "escape" / "outside.txt",
                                "/etc/passwd",          data_.string() + "2/x"};
    for (const fs::path& p : outside) {
        EXPECT_FALSE(files.writeAtomic(p, "evil", error)) << p;
        EXPECT_NE(error.find("outside the data folder"), std::string::npos) << p << ": " << error;
        EXPECT_FALSE(files.read(p, bytes, 1000, error)) << p;
        EXPECT_FALSE(files.exists(p)) << p;
        EXPECT_FALSE(files.removeTree(p, error)) << p;
        EXPECT_FALSE(files.remove(p, error)) << p;
        EXPECT_FALSE(files.makeDirs(p, error)) << p;
    }
    // Reads the content back, because a write that returned false could still have changed the
    // file.
    std::ifstream in(outer_ / "outside.txt");
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");
    EXPECT_FALSE(files.removeTree(data_, error));  // not the data folder itself
    EXPECT_TRUE(fs::exists(data_));
    // Braces are needed: with round brackets this would declare a function. An empty root must
    // refuse even a relative path rather than fall back on the current directory.
    DiskDataFiles none{fs::path()};
    EXPECT_FALSE(none.makeDirs("x", error));
    EXPECT_NE(error.find("No data folder"), std::string::npos);
}
