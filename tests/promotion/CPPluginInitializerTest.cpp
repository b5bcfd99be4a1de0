/*
 * Runs the promotion downloader and its button together against a test content server, and checks
 * the outcome on disk, in the log, in the store and in the server's request count. The data folder
 * and the store carry over from one launch() to the next, so a later launch finds the pictures,
 * archive and counters of an earlier one. An archive on disk means no download at the next start
 * unless a refresh is due, so several tests write the counter and day number before load().
 * Downloads are awaited with runUntil(), while delays and retries are stepped with seconds(). The
 * back-off test uses neither server nor fixture, but a headless HTTP client.
 */
#include "tests/promotion/PromoFixture.h"

#include "platform/services/HeadlessHttp.h"
#include "platform/services/ProgressStore.h"
#include "platform/services/RecordingUrlOpener.h"
#include "platform/ui/RawImage.h"
#include "promotion/UpdateManager.h"

using namespace promo;

namespace {
// The request path the content server answers on: a slash, the app identifier and ".zip".
const std::string kArchivePath = std::string("/") + "com.test.citybus.zip";

bool buttonShown(Harness& h) { return h.obj("/PromotionButton/AdButton").activeSelf(); }
}  // namespace

TEST_F(PromoTest, FirstLaunchDownloadsAndTheNextShowsTheButtonAtTimeScaleZero) {
    const std::string png = makePng(24, 16);
    // The text file shows that an archive may hold more than pictures: it is unpacked from, and
    // the button still finds its one picture.
    serveArchive(kArchivePath, {{"com.other game+1.png", png}, {"notes.txt", "not a picture"}});

    Harness& first = launch();
    first.load(kPromoScene, 0);
    EXPECT_TRUE(loggedError("CP Plugin Not Initialized"));  // the download had not even started
    ASSERT_NE(downloader(), nullptr);
    EXPECT_EQ(downloader()->fileToDownLoadPath, server_.base() + kApp + ".zip");
    EXPECT_EQ(downloader()->downloadDirectoryPath, data_.string() + "/CP Plugin/");
    EXPECT_EQ(downloader()->downloadedFilePath, data_.string() + "/CP Plugin/" + kApp + ".zip");
    EXPECT_TRUE(first.obj("/PromotionDownloader").persistent());
    ASSERT_TRUE(runUntil([&] { return downloader()->downloadedSuccessfully; }));
    EXPECT_EQ(slurp(folder() / "com.other game+1.png"), png);
    EXPECT_TRUE(fs::is_regular_file(archive()));
    // A full second is about twice the button's delay, so a button that was going to appear would
    // be visible by now.
    first.seconds(1);
    EXPECT_FALSE(buttonShown(first));  // nothing tells the button that the download is in
    EXPECT_EQ(requests(), 1);

    Harness& next = launch();
    next.engine().setTimeScale(0);  // the button's delay runs in real time
    next.load(kPromoScene, 0);
    EXPECT_FALSE(loggedError("CP Plugin Not Initialized"));
    // The two steps bracket the delay: still hidden at 0.45 s, shown by 0.55 s.
    next.seconds(0.45);
    EXPECT_FALSE(buttonShown(next));
    next.seconds(0.1);
    EXPECT_TRUE(buttonShown(next));
    auto& image = next.comp<RawImage>("/PromotionButton/AdButton/AdImage");
    ASSERT_TRUE(image.picture);
    // The sides differ (24 by 16), so a decoder that swapped them would be noticed.
    EXPECT_EQ(image.picture->width, 24);
    EXPECT_EQ(image.picture->height, 16);
    EXPECT_TRUE(next.press("/PromotionButton/AdButton"));
    auto& urls = dynamic_cast<RecordingUrlOpener&>(next.engine().urls());
    // The picture's file name is the product id: ".png" is dropped and the rest percent-encoded,
    // the space as %20 and the plus as %2B, because a bare plus in a query can be read as a space.
    EXPECT_EQ(urls.opened, (std::vector<std::string>{"https://store.test/store/apps/details?id=com.other%20game%2B1"}));
    EXPECT_EQ(requests(), 1);  // the content was kept: no second download
    // The weekly schedule started with this launch.
    EXPECT_EQ(next.engine().store().getInt("DailyCounter", -1), 0);
    // This key takes the day of the month, as the weekly test below shows by comparing it with
    // c.d1 and c.d2.
    EXPECT_EQ(next.engine().store().getInt("weeklyUpdate"), 10);
}

// Each fault leaves the last good pictures in place, keeps no archive (so the next start
// downloads again), sets no success flag and schedules a retry that does ask again.
TEST_F(PromoTest, ServerFaultsLeaveTheLastGoodContentAndRetry) {
    const std::string good = makePng(8, 8, 7);
    struct Case {
        const char* what;
        Serve serve;
        bool reset;
        // Part of the expected error line; the rest of the line is left open.
        const char* errorPart;
    };
    const Case cases[] = {
        {"404", {Serve::Status, "", 404}, false, "HTTP 404"},
        {"500", {Serve::Status, "", 500}, false, "HTTP 500"},
        {"connection reset", {Serve::Archive, ""}, true, "Download failed"},
        {"stalled body", {Serve::Stall, ""}, false, "Download failed"},
        {"truncated body", {Serve::Truncated, makeZip({{"n.png", makePng(64, 64)}})}, false, "Download failed"},
        {"HTML body", {Serve::Html, ""}, false, "Not a usable zip archive"},
        {"body over the cap", {Serve::Big, ""}, false, "over 65536 bytes"},
    };
    // Installed once for all cases: each case must leave this picture intact for the next one.
    install({{"com.good.png", good}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serve(kArchivePath, c.serve);
        // A refresh is due: the last one was a week ago.
        Harness& h = launch({{"httpMaxBodyBytes", "65536"}}, c.reset);
        ProgressStore& store = h.engine().store();
        // Both values must be in the store before load(), which is when the check looks at them.
        // Without a due refresh, the archive kept from the case before would satisfy the
        // downloader and the faulty server would not be asked.
        store.setInt("DailyCounter", 1);
        store.setInt(UpdateManager::kDayNumberKey, static_cast<int32_t>(LocalDate::today(*clock_).dayNumber - 7));
        // Counted per case, since the server's total grows through the whole loop.
        int before = requests();
        h.load(kPromoScene, 0);
        ASSERT_TRUE(runUntil([&] { return loggedError(c.errorPart); }))
            << (h.errorLines().empty() ? "" : h.errorLines().back());
        if (!c.reset) {
            EXPECT_EQ(requests(), before + 1);
        }
        EXPECT_FALSE(downloader()->downloadedSuccessfully);
        EXPECT_EQ(slurp(folder() / "com.good.png"), good);
        EXPECT_FALSE(fs::exists(archive()));
        // Compares the full set of files, so a partial download or a temporary file left behind
        // fails here too.
        EXPECT_EQ(filesOnDisk(), (std::set<std::string>{"data/CP Plugin/com.good.png"}));
        // The one routine still running is the retry waiting for its delay.
        EXPECT_EQ(h.obj("/PromotionDownloader").getComponent<CPPluginInitializer>()->routineCount(), 1u);
        // The retry comes after the editor's delay of game time.
        serveArchive(kArchivePath, {{"com.good.png", good}});
        // The retry is due 60 s after the failure. At 59 s there is neither a success nor a new
        // error; the further 1.1 s takes the clock to 60.1 s, just past it.
        size_t errors = h.errorLines().size();
        h.seconds(59);
        EXPECT_FALSE(downloader()->downloadedSuccessfully);
        EXPECT_EQ(h.errorLines().size(), errors);
        h.seconds(1.1);
        if (c.reset) {
            // That server resets every connection: the retry fails the same way.
            EXPECT_TRUE(runUntil([&] { return h.errorLines().size() > errors; }));
            continue;
        }
        ASSERT_TRUE(runUntil([&] { return downloader()->downloadedSuccessfully; }));
        // The archive is back, so the next case again depends on the stored day number to trigger
        // its download.
        EXPECT_TRUE(fs::exists(archive()));
    }
}

// The HTTP library is opened by the first request: without it the download fails with the
// library's name, nothing is asked or written, the game plays on, and the retry fails alike.
TEST_F(PromoTest, AMissingHttpLibraryFailsTheDownloadByNameAndTheGameGoesOn) {
#ifdef BUSGAME_LINKED_LIBRARIES
    // Libraries linked into the program are loaded before the test runs, so a missing one can't be
    // imitated. The skip returns from the test at once.
    GTEST_SKIP() << "built with BUSGAME_LOAD_ON_DEMAND=OFF: the libraries are linked";
#endif
    const std::string good = makePng(8, 8, 7);
    install({{"com.good.png", good}});
    const int before = requests();
    // Set before launch(), because each launch gets its own HTTP client; the real name is put back
    // the same way further down.
    httpLibrary_ = "libcurl-none-such.so.4";
    Harness& h = launch();
    h.engine().store().setInt("DailyCounter", 1);
    h.engine().store().setInt(UpdateManager::kDayNumberKey,
                              static_cast<int32_t>(LocalDate::today(*clock_).dayNumber - 7));
    h.load(kPromoScene, 0);
    const std::string why = "HTTP client could not start: libcurl-none-such.so.4 could not be loaded";
    ASSERT_TRUE(runUntil([&] { return loggedError(why); })) << (h.errorLines().empty() ? "" : h.errorLines().back());
    EXPECT_FALSE(downloader()->downloadedSuccessfully);
    EXPECT_EQ(filesOnDisk(), (std::set<std::string>{"data/CP Plugin/com.good.png"}));
    size_t errors = h.errorLines().size();
    // One second more than the 60 s retry delay, so exactly the first retry falls inside; the next
    // would wait 120 s.
    h.seconds(61);
    EXPECT_GT(h.errorLines().size(), errors);  // the retry came, and failed the same way
    EXPECT_NE(h.errorLines().back().find(why), std::string::npos) << h.errorLines().back();
    // The server's count has not moved: both attempts failed before a connection was made.
    EXPECT_EQ(requests(), before);
    EXPECT_EQ(slurp(folder() / "com.good.png"), good);

    // The library where it belongs: the next launch downloads as ever.
    httpLibrary_ = kCurlLibrary;
    serveArchive(kArchivePath, {{"com.good.png", good}});
    Harness& next = launch();
    next.engine().store().setInt("DailyCounter", 1);
    next.engine().store().setInt(UpdateManager::kDayNumberKey,
                                 static_cast<int32_t>(LocalDate::today(*clock_).dayNumber - 7));
    next.load(kPromoScene, 0);
    ASSERT_TRUE(runUntil([&] { return downloader()->downloadedSuccessfully; }));
    EXPECT_EQ(requests(), before + 1);
}

// Refused before a byte is written: the folder keeps the last good content.
TEST_F(PromoTest, HostileArchivesAreRefusedWithNothingWrittenOutside) {
    const std::string good = makePng(8, 8, 7);
    std::vector<ZipEntry> many;
    // Each entry is an ordinary file (mode 0100644) of one byte, so it is the number of entries
    // that stands out, not their size.
    for (int i = 0; i < 1001; ++i) many.push_back({"f" + std::to_string(i) + ".png", "x", 0100644, true});
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
    };
    // The first row puts a good picture ahead of the bad name: a.png must not appear on disk
    // either, so the whole archive is checked before the first write. "a/../../x.png" goes down
    // one folder and up two, ending one level above the target. Mode 0120777 marks a symbolic
    // link, whose content is the path it points to. The last row unpacks to 10 << 20 = 10,485,760
    // bytes.
    const Case cases[] = {
        {"../x.png", {{"a.png", good}, {"../x.png", "evil"}}},
        {"/abs.png", {{"/abs.png", "evil"}}},
        {"a/../../x.png", {{"a/../../x.png", "evil"}}},
        {"symbolic link", {{"link.png", "/etc/passwd", 0120777}}},
        {"1001 entries", many},
        {"10 MB of zeros", {{"zeros.png", std::string(10 << 20, '\0')}}},
    };
    install({{"com.good.png", good}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serveArchive(kArchivePath, c.entries);
        Harness& h = launch();
        // The archive is on disk at this point, so the download has to be forced by a refresh that
        // is due.
        h.engine().store().setInt("DailyCounter", 1);
        h.engine().store().setInt(UpdateManager::kDayNumberKey,
                                  static_cast<int32_t>(LocalDate::today(*clock_).dayNumber - 7));
        h.load(kPromoScene, 0);
        ASSERT_TRUE(runUntil([&] { return loggedError("Archive refused"); }));
        EXPECT_FALSE(downloader()->downloadedSuccessfully);
        EXPECT_EQ(filesOnDisk(), (std::set<std::string>{"data/CP Plugin/com.good.png"}));
        // Put the good content back for the next case.
        serveArchive(kArchivePath, {{"com.good.png", good}});
        // No counter or day number is needed here: the refusal left no archive, and that alone
        // makes this launch download.
        launch().load(kPromoScene, 0);
        ASSERT_TRUE(runUntil([&] { return downloader()->downloadedSuccessfully; }));
    }
}

// The span is counted in real days, not by subtracting days of the month. March 3 to 9 is six days
// and too early, March 3 to 10 is seven. January 28 to February 4 is 3 + 4 = 7 days, although 4 -
// 28 is negative; March 31 to April 7 is seven as well.
TEST_F(PromoTest, TheWeeklyCheckRefreshesAfterSevenDaysAlsoAcrossAMonthEnd) {
    struct Case {
        int m1, d1, m2, d2;
        bool refresh;
    };
    const Case cases[] = {{3, 3, 3, 9, false}, {3, 3, 3, 10, true}, {1, 28, 2, 4, true}, {3, 31, 4, 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.m1) + "/" + std::to_string(c.d1) + " -> " + std::to_string(c.m2) + "/" +
                     std::to_string(c.d2));
        // Emptied so that no picture or archive of the case before is left to influence this one.
        fs::remove_all(data_);
        fs::create_directories(data_);
        setDay(2026, c.m1, c.d1);
        install({{"com.old.png", makePng(4, 4)}});
        launch().load(kPromoScene, 0);  // the first check starts the schedule
        EXPECT_EQ(game().engine().store().getInt("weeklyUpdate"), c.d1);
        serveArchive(kArchivePath, {{"com.new.png", makePng(4, 4)}});
        setDay(2026, c.m2, c.d2);
        // Taken after the first launch, so that only requests of the second one count.
        int before = requests();
        Harness& h = launch();
        h.load(kPromoScene, 0);
        if (c.refresh) {
            ASSERT_TRUE(runUntil([&] { return downloader()->downloadedSuccessfully; }));
            EXPECT_EQ(requests(), before + 1);
            EXPECT_TRUE(fs::exists(folder() / "com.new.png"));
            EXPECT_FALSE(fs::exists(folder() / "com.old.png"));  // replaced as a whole
            EXPECT_EQ(h.engine().store().getInt("weeklyUpdate"), c.d2);
            // The counter stands at 0 when the schedule starts, as the first test shows, and at 1
            // after the first refresh.
            EXPECT_EQ(h.engine().store().getInt("DailyCounter"), 1);
        } else {
            // Leaves time for an unwanted download to reach the server before the count is
            // compared.
            h.seconds(1);
            EXPECT_EQ(requests(), before);
            EXPECT_TRUE(fs::exists(folder() / "com.old.png"));
            EXPECT_EQ(h.engine().store().getInt("weeklyUpdate"), c.d1);
        }
    }
}

TEST_F(PromoTest, ACopyFromASceneLoadedAgainRemovesItselfBeforeDownloading) {
    serveArchive(kArchivePath, {{"com.a.png", makePng(4, 4)}});
    Harness& h = launch();
    h.load(kPromoScene, 0);
    // The downloader's object is persistent and outlives the second load, so this pointer can be
    // compared with whatever downloader() finds afterwards.
    CPPluginInitializer* live = downloader();
    ASSERT_TRUE(runUntil([&] { return live->downloadedSuccessfully; }));
    fs::remove(archive());  // so that a copy would download at once if it were allowed to
    h.load(kPromoScene, 0);
    h.frames(2);
    EXPECT_EQ(downloader(), live);
    // Counts through the scene's roots, because downloader() yields a single component and would
    // not reveal a second one.
    int downloaders = 0;
    for (auto& root : h.scene().roots())
        if (root->getComponent<CPPluginInitializer>()) ++downloaders;
    EXPECT_EQ(downloaders, 1);
    // Half a second more for a request that a copy might have sent before going; the one request
    // is still the first download's.
    h.seconds(0.5);
    EXPECT_EQ(requests(), 1);
}

TEST_F(PromoTest, AMissingOrUnsafeAppIdentifierStopsTheDownloader) {
    // The identifier becomes part of both the download address and the local file path. The
    // refused ones hold a slash, a space, a percent sign or a question mark, each of which has a
    // meaning of its own in one of the two.
    for (const char* id : {"", "../evil", "com.x/y", "com x", "com%2e", "com.x?y=1"}) {
        SCOPED_TRACE(id);
        Harness& h = launch({{"appIdentifier", id}});
        h.load(kPromoScene, 0);
        h.seconds(0.5);
        // std::find compares whole lines, so the message must match letter for letter.
        EXPECT_NE(std::find(h.logLines().begin(), h.logLines().end(), "Please provice bundle id"), h.logLines().end());
        // False for the empty identifier, which gets the plain message above but is not reported
        // as refused.
        if (*id) {
            EXPECT_TRUE(loggedError("refused: only letters, digits"));
        }
        EXPECT_EQ(downloader(), nullptr);
        EXPECT_TRUE(loggedError("CP Plugin Not Initialized"));
        EXPECT_EQ(requests(), 0);
        EXPECT_TRUE(filesOnDisk().empty());
    }
}

// A broken server is asked again after 60 s, then 120 s, doubling up to an hour apart.
TEST(CPPluginInitializerRetryTest, RetriesBackOffFromTheEditorDelayToAnHour) {
    // There is no fixture here to reset the game's statics, so the test does it at both ends;
    // otherwise a downloader left in them could leak into or out of it.
    resetGameStatics();
    // The test keeps a share of the client to read its list of requested addresses while the
    // engine uses it. No request succeeds, so each one leads to the next retry.
    auto http = std::make_shared<HeadlessHttp>();
    Harness h(fs::path{}, nullptr, [&](EngineConfig& cfg) { cfg.http = http; });
    h.engine().settings().set("contentServerUrl", "http://content.test/");
    h.engine().settings().set("appIdentifier", "com.test.citybus");
    ASSERT_TRUE(h.load(kPromoScene, 0));
    std::vector<double> askedAt;
    size_t seen = 0;
    const float dt = 0.1f;
    // The eight gaps add up to 10,980 s and the next retry would come at about 14,580 s, so 12,000
    // s covers nine requests and no more.
    while (h.engine().time().time < 12000) {
        h.frames(1, dt);
        if (http->requested.size() != seen) {
            seen = http->requested.size();
            askedAt.push_back(h.engine().time().time);
        }
    }
    std::vector<double> gaps;
    for (size_t i = 1; i < askedAt.size(); ++i) gaps.push_back(askedAt[i] - askedAt[i - 1]);
    // Doubling stops at the cap: after 1920 s would come 3840 s, which is held to 3600 s. Request
    // times are seen at steps of 0.1 s, hence the tolerance of 0.25 s.
    const double expected[] = {60, 120, 240, 480, 960, 1920, 3600, 3600};
    ASSERT_GE(gaps.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(gaps[i], expected[i], 0.25) << i;
    EXPECT_EQ(http->requested.front(), "http://content.test/com.test.citybus.zip");
    resetGameStatics();
}

// A good archive holding a damaged PNG and JPEG: everything is unpacked, each launch shows the
// next picture in turn (wrapping), the damaged ones as an error line and a button without one.
TEST_F(PromoTest, DamagedPicturesInAGoodArchiveAreErrorsAndTheOthersShowInTurnAcrossLaunches) {
    const std::string png = makePng(12, 12), jpeg = makeJpeg(12, 12);
    // Cut short rather than filled with junk: the first half of the PNG and the first 40 bytes of
    // the JPEG, so both still begin like real pictures.
    install({{"a.png", png}, {"b.png", png.substr(0, png.size() / 2)}, {"c.jpg", jpeg.substr(0, 40)}, {"d.jpg", jpeg}});
    std::vector<std::string> shown;
    std::vector<bool> pictures, errors;
    for (int i = 0; i < 5; ++i) {
        Harness& h = launch();
        h.load(kPromoScene, 0);
        h.seconds(0.6);
        EXPECT_TRUE(buttonShown(h)) << i;
        auto* plugin = h.obj("/PromotionButton").getComponent<CPPlugin>();
        shown.push_back(plugin->fileNames[plugin->random]);
        pictures.push_back(h.comp<RawImage>("/PromotionButton/AdButton/AdImage").picture != nullptr);
        errors.push_back(loggedError("not shown: Damaged"));
    }
    // With nothing stored the first launch takes index 1, then 2 and 3, then wraps to 0 and comes
    // to 1 again.
    EXPECT_EQ(shown, (std::vector<std::string>{"b.png", "c.jpg", "d.jpg", "a.png", "b.png"}));
    EXPECT_EQ(pictures, (std::vector<bool>{false, false, true, true, false}));
    // The exact opposite of the picture list. Each launch has its own log, so the errors of the
    // first two do not show up in the third.
    EXPECT_EQ(errors, (std::vector<bool>{true, true, false, false, true}));
}
