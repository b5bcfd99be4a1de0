/*
 * Tests how the promotion button chooses, loads and opens pictures that already lie in the
 * download folder, with no download taking place. SetUp() creates the folder with a stand-alone
 * archive file, and each test adds pictures before it loads the scene. The choice starts from the
 * index under adImageLoadSequence, which holds the picture shown last and is rewritten at each
 * showing. Hiding and showing the button's object makes it choose again, so reactivate() steps
 * through the folder without a new launch.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/services/ProgressStore.h"
#include "platform/services/RecordingUrlOpener.h"
#include "platform/ui/RawImage.h"
#include "promotion/CPPlugin.h"
#include "promotion/CPPluginInitializer.h"
#include "tests/support/GameStatics.h"
#include "tests/support/Harness.h"
#include "tests/support/PromoBuilders.h"

namespace fs = std::filesystem;

namespace {

const char* kScene = R"({"objects": [
  {"prefab": "promotion_downloader"},
  {"prefab": "promotion_button"}
]})";

// Content already downloaded on an earlier launch: pictures and the archive in "CP Plugin".
class CPPluginTest : public ::testing::Test {
protected:
    // The settings and the archive must be in place before a test loads its scene. The statics are
    // cleared here and in TearDown() because CPPluginInitializer::instance outlives the harness of
    // a single test.
    void SetUp() override {
        resetGameStatics();
        h_.engine().settings().set("appIdentifier", "com.test.citybus");
        h_.engine().settings().set("storeAddress", "https://store.test/");
        // Configured but never reached: the headless engine has no network.
        h_.engine().settings().set("contentServerUrl", "http://127.0.0.1:9/");
        fs::create_directories(folder());
        // Plain text instead of a zip will do: the file's presence counts as a finished download,
        // and nothing here unpacks it.
        put("com.test.citybus.zip", "kept archive");
    }
    void TearDown() override { resetGameStatics(); }

    fs::path folder() { return h_.dataDir() / "CP Plugin"; }
    void put(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk when
        // put() returns.
        std::ofstream(folder() / name, std::ios::binary) << bytes;
    }
    CPPlugin& plugin() { return h_.comp<CPPlugin>("/PromotionButton"); }
    RawImage& image() { return h_.comp<RawImage>("/PromotionButton/AdButton/AdImage"); }
    bool shown() { return h_.obj("/PromotionButton/AdButton").activeSelf(); }
    // The button's object hidden and shown again, as a menu screen does.
    void reactivate() {
        h_.obj("/PromotionButton").setActive(false);
        h_.obj("/PromotionButton").setActive(true);
        h_.seconds(0.6);
    }
    // The cast throws std::bad_cast if the engine has another kind of opener. The list belongs to
    // the engine and grows with each tap.
    std::vector<std::string>& opened() { return dynamic_cast<RecordingUrlOpener&>(h_.engine().urls()).opened; }

    Harness h_;
};

}  // namespace

TEST_F(CPPluginTest, SequenceModeShowsThePicturesInTurnAndWraps) {
    for (const char* n : {"a.png", "b.jpg", "c.png", "d.jpg"})
        put(n, n[2] == 'p' ? promo::makePng(4, 4) : promo::makeJpeg(4, 4));
    // Index 3 is the last of four pictures, so the next showing wraps to 0.
    h_.engine().store().setInt("adImageLoadSequence", 3);
    ASSERT_TRUE(h_.load(kScene, 1));
    h_.seconds(0.6);
    EXPECT_EQ(plugin().random, 0);
    EXPECT_EQ(image().texture, "a.png");
    EXPECT_EQ(h_.engine().store().getInt("adImageLoadSequence"), 0);
    std::vector<std::string> shownNames;
    for (int i = 0; i < 5; ++i) {
        reactivate();
        shownNames.push_back(image().texture);
        EXPECT_EQ(plugin().fileNames.size(), 4u);  // listed afresh, not appended again
    }
    EXPECT_EQ(shownNames, (std::vector<std::string>{"b.jpg", "c.png", "d.jpg", "a.png", "b.jpg"}));
}

TEST_F(CPPluginTest, AStoredIndexBeyondTheFolderStartsAgainAtTheFirstPicture) {
    put("a.png", promo::makePng(4, 4));
    put("b.png", promo::makePng(4, 4));
    // With two pictures, 1 is the last index and its successor wraps. 7 and -5 lie outside the
    // folder, and INT32_MAX can't be increased without overflow.
    for (int stored : {7, 1, -5, INT32_MAX}) {
        h_.engine().store().setInt("adImageLoadSequence", stored);
        ASSERT_TRUE(h_.load(kScene, 1));
        // No wait for the button's delay is needed: the index is chosen and stored before the
        // picture appears.
        EXPECT_EQ(plugin().random, 0) << stored;
        EXPECT_EQ(h_.engine().store().getInt("adImageLoadSequence"), 0) << stored;
    }
}

TEST_F(CPPluginTest, OnlyPngAndJpgNamesAreListedAndTheTapOpensTheEncodedProductPage) {
    // All hold PNG data, so the name alone decides. The ending is matched by case, and ".jpeg"
    // does not count.
    for (const char* n : {"com.a.png.png", "x.PNG", "y.jpeg", "z.Jpg", "notes.txt", "com.b.jpg"})
        put(n, promo::makePng(4, 4));
    // A folder with a picture's name must not be listed.
    fs::create_directories(folder() / "sub.png");
    ASSERT_TRUE(h_.load(kScene, 1));
    EXPECT_EQ(plugin().fileNames, (std::vector<std::string>{"com.a.png.png", "com.b.jpg"}));
    // Sequence from no stored value: index 1 first, then 0.
    h_.seconds(0.6);
    EXPECT_TRUE(h_.press("/PromotionButton/AdButton"));
    reactivate();
    EXPECT_TRUE(h_.press("/PromotionButton/AdButton"));
    // "com.a.png.png" gives the id com.a: both endings are removed, not just the last.
    EXPECT_EQ(opened(), (std::vector<std::string>{"https://store.test/store/apps/details?id=com.b",
                                                  "https://store.test/store/apps/details?id=com.a"}));
}

TEST_F(CPPluginTest, ADamagedPictureIsAnErrorAndTheButtonComesWithoutIt) {
    std::string png = promo::makePng(16, 16), jpeg = promo::makeJpeg(16, 16);
    put("a.png", png.substr(0, png.size() / 2));
    put("b.jpg", jpeg);
    put("c.jpg", jpeg.substr(0, jpeg.size() / 3));
    put("d.png", png);
    h_.engine().store().setInt("adImageLoadSequence", 3);  // next: a.png
    ASSERT_TRUE(h_.load(kScene, 1));
    std::vector<bool> pictures;
    for (int i = 0; i < 4; ++i) {
        // The first picture comes from the load itself; later passes ask for the next one.
        if (i) reactivate();
        h_.seconds(0.6);
        EXPECT_TRUE(shown()) << i;
        pictures.push_back(image().picture != nullptr);
    }
    EXPECT_EQ(pictures, (std::vector<bool>{false, true, false, true}));
    int damaged = 0;
    for (auto& l : h_.errorLines())
        if (l.find("not shown: Damaged") != std::string::npos) ++damaged;
    // One error for each of the two damaged files, so a failed picture is not tried again while it
    // is up.
    EXPECT_EQ(damaged, 2);
}

TEST_F(CPPluginTest, WithoutADownloadTheButtonStaysHiddenAndItHidesWithItsObject) {
    fs::remove(folder() / "com.test.citybus.zip");
    // A picture is present, so the missing archive and downloader are what keep the button hidden.
    put("a.png", promo::makePng(4, 4));
    // No downloader in the scene at all.
    ASSERT_TRUE(h_.load(R"({"objects": [{"prefab": "promotion_button"}]})", 1));
    h_.seconds(1);
    EXPECT_FALSE(shown());
    // Exactly one line after a full second: the error is not repeated each frame.
    ASSERT_EQ(h_.errorLines().size(), 1u);
    EXPECT_EQ(h_.errorLines()[0], "CP Plugin Not Initialized");
    // With the content in place it shows, and hides again with its object.
    put("com.test.citybus.zip", "archive");
    resetGameStatics();
    ASSERT_TRUE(h_.load(kScene, 1));
    h_.seconds(0.6);
    EXPECT_TRUE(shown());
    h_.obj("/PromotionButton").setActive(false);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(h_.press("/PromotionButton/AdButton"));
    EXPECT_TRUE(opened().empty());
}

TEST_F(CPPluginTest, RandomModePicksAnyPictureAndStoresIt) {
    for (const char* n : {"a.png", "b.png", "c.png"}) put(n, promo::makePng(4, 4));
    ASSERT_TRUE(h_.load(kScene, 1));
    std::set<int> seen;
    // The instance exists only once the scene is loaded, so the first choice was still in sequence
    // and the 40 below are random.
    CPPluginInitializer::instance->loadInSequence = false;
    for (int i = 0; i < 40; ++i) {
        reactivate();
        ASSERT_GE(plugin().random, 0);
        ASSERT_LT(plugin().random, 3);
        EXPECT_EQ(h_.engine().store().getInt("adImageLoadSequence"), plugin().random);
        seen.insert(plugin().random);
    }
    // If the draws are even, the chance that 40 of them miss one of three pictures is about 3 ×
    // (2/3)^40, or 3 in ten million.
    EXPECT_EQ(seen.size(), 3u);
}
