#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/services/ZipExtractor.h"
#include "tests/support/PromoBuilders.h"

namespace fs = std::filesystem;
using promo::ZipEntry;

namespace {

// A data folder inside a scratch folder, so that anything escaping it can be seen too.
class ZipExtractorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the path is taken from the string after the
        // call.
        std::string tmpl = (fs::temp_directory_path() / "busgame-zip-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        outer_ = tmpl;
        data_ = outer_ / "data";
        target_ = data_ / "CP Plugin";
        fs::create_directories(target_);
        // The content that must survive a failed extraction and disappear after a good one.
        std::ofstream(target_ / "old.png") << "last good";
    }
    void TearDown() override { fs::remove_all(outer_); }

    // Each call overwrites the same file, so an archive from an earlier case is never extracted
    // again. It lies inside the scratch area, which is why a.zip appears in each expected listing.
    fs::path archive(const std::string& bytes) {
        fs::path p = data_ / "a.zip";
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // Every file under the scratch folder, relative to it.
    std::set<std::string> everything() const {
        // Paths are made relative because the scratch folder has a different name on each run; the
        // set makes the order of the walk irrelevant.
        std::set<std::string> out;
        for (auto& e : fs::recursive_directory_iterator(outer_))
            if (!e.is_directory()) out.insert(fs::relative(e.path(), outer_).string());
        return out;
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path outer_, data_, target_;
};

}  // namespace

TEST_F(ZipExtractorTest, AGoodArchiveReplacesTheWholeFolder) {
    std::string png = promo::makePng(8, 8);
    auto a =
        archive(promo::makeZip({{"com.x.one.png", png}, {"sub/", "", 040755, false, true}, {"sub/deep.jpg", "j"}}));
    LibzipExtractor zip;
    std::string error;
    // The added slash leaves the path with an empty last part, and the folder must be found and
    // replaced all the same.
    ASSERT_TRUE(zip.extract(a, target_.string() + "/", error)) << error;
    EXPECT_EQ(slurp(target_ / "com.x.one.png"), png);
    EXPECT_EQ(slurp(target_ / "sub" / "deep.jpg"), "j");
    EXPECT_FALSE(fs::exists(target_ / "old.png"));  // the old content went as a whole
    // No temporary folder is left beside it.
    EXPECT_EQ(everything(),
              (std::set<std::string>{"data/a.zip", "data/CP Plugin/com.x.one.png", "data/CP Plugin/sub/deep.jpg"}));
}

namespace {

uint32_t le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}
void put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Points entry `index` of the central directory at the local header of entry 0 and gives it
// `packed` bytes of packed data: the entries then share their bytes, as in the overlapping zip
// bomb. The archive has no comment, so its end record is its last 22 bytes.
std::string shareFirstEntry(std::string zip, int index, uint32_t packed) {
    size_t at = le32(zip, zip.size() - 22 + 16);
    for (int i = 0; i < index; ++i)
        at += 46 + (le32(zip, at + 28) & 0xffff) + (le32(zip, at + 30) & 0xffff) + (le32(zip, at + 32) & 0xffff);
    put32(zip, at + 20, packed);
    put32(zip, at + 42, 0);
    return zip;
}

}  // namespace

// Refused before anything is written: the folder keeps its last good content and nothing
// appears anywhere else.
TEST_F(ZipExtractorTest, HostileArchivesAreRefusedWithNothingWritten) {
    std::string zeros(10 * 1024 * 1024, '\0');
    std::vector<ZipEntry> many;
    for (int i = 0; i < 1001; ++i) many.push_back({"f" + std::to_string(i) + ".png", "x", 0100644, true});
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        const char* errorPart;
        ZipLimits limits;
        std::string bytes = {};  // the archive as it is, for what libzip would never write
    };
    const std::string four = promo::makeZip({{"a.png", std::string(3000, 'a'), 0100644, true},
                                             {"b.png", std::string(3000, 'b'), 0100644, true},
                                             {"c.png", "c", 0100644, true},
                                             {"d.png", "d", 0100644, true}});
    ASSERT_FALSE(four.empty());
    std::vector<Case> cases = {
        {"parent folder", {{"good.png", "g"}, {"../x.png", "evil"}}, "\"..\" part", {}},
        {"absolute path", {{"/abs.png", "evil"}}, "absolute path", {}},
        {"parent inside a path", {{"a/../../x.png", "evil"}}, "\"..\" part", {}},
        {"backslash parent", {{"..\\x.png", "evil"}}, "\"..\" part", {}},
        {"drive letter", {{"C:/x.png", "evil"}}, "drive letter", {}},
        {"control character", {{"x\x01.png", "evil"}}, "control character", {}},
        {"symbolic link", {{"good.png", "g"}, {"link.png", "/etc/passwd", 0120777}}, "symbolic link", {}},
        {"fifo", {{"pipe.png", "", 010644}}, "not a plain file", {}},
        {"too many entries", many, "1001 entries", {}},
        {"packed too tightly", {{"zeros.png", zeros}}, "packed more than 100 to 1", {}},
        {"too much in total",
         {{"a.png", std::string(15000, 'a'), 0100644, true}, {"b.png", std::string(15000, 'b'), 0100644, true}},
         "bytes once unpacked",
         ZipLimits{1000, 20000, 100}},
        // The overlapping zip bomb: entries that share their packed bytes.
        {"two entries on one local header",
         {},
         "the data of 'a.png' and 'b.png' overlap",
         {},
         shareFirstEntry(four, 1, 3000)},
        {"packed sizes adding up to more than the archive",
         {},
         "claim more packed bytes than the archive's",
         {},
         shareFirstEntry(shareFirstEntry(shareFirstEntry(four, 1, 3000), 2, 3000), 3, 3000)},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes.empty() ? promo::makeZip(c.entries) : c.bytes;
        ASSERT_FALSE(bytes.empty()) << c.what;
        auto a = archive(bytes);
        LibzipExtractor zip(c.limits);
        std::string error;
        EXPECT_FALSE(zip.extract(a, target_, error)) << c.what;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(everything(), (std::set<std::string>{"data/a.zip", "data/CP Plugin/old.png"})) << c.what;
        EXPECT_EQ(slurp(target_ / "old.png"), "last good") << c.what;
    }
    // The four entries as packed, sharing nothing, are fine.
    std::string error;
    EXPECT_TRUE(LibzipExtractor().extract(archive(four), target_, error)) << error;
}

TEST_F(ZipExtractorTest, DamagedArchivesFailAndLeaveTheFolder) {
    // Cutting the file in half removes the central directory, which a zip keeps at its end, while
    // the flipped byte leaves the structure readable and spoils just the data. The other two
    // inputs are a web page in place of an archive and an empty file.
    std::string good = promo::makeZip({{"a.png", std::string(5000, 'a')}, {"b.png", std::string(5000, 'b')}});
    std::string flipped = good;
    flipped[60] ^= 0x55;  // inside the first entry's packed data: its check sum fails
    for (const std::string& bytes :
         {std::string("<html>Not found</html>"), good.substr(0, good.size() / 2), flipped, std::string()}) {
        auto a = archive(bytes);
        LibzipExtractor zip;
        std::string error;
        EXPECT_FALSE(zip.extract(a, target_, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(everything(), (std::set<std::string>{"data/a.zip", "data/CP Plugin/old.png"})) << error;
    }
}

TEST_F(ZipExtractorTest, LeftoversOfAnInterruptedExtractionAreCleared) {
    // A hidden sibling named after the target, as a run that was cut short would leave it. The
    // next successful extraction has to remove it although it did not create it.
    fs::create_directories(data_ / ".CP Plugin.new-abc123");
    std::ofstream(data_ / ".CP Plugin.new-abc123" / "half.png") << "half";
    auto a = archive(promo::makeZip({{"n.png", "n"}}));
    LibzipExtractor zip;
    std::string error;
    ASSERT_TRUE(zip.extract(a, target_, error)) << error;
    EXPECT_EQ(everything(), (std::set<std::string>{"data/a.zip", "data/CP Plugin/n.png"}));
}
