/*
 * Checks events, the headless ad service, the address filter and the settings reader, mostly as
 * plain objects driven directly by the test. The headless services record what they are asked, so
 * the assertions compare lists of calls instead of outside effects. One test runs a whole engine
 * to show that a component reaches the very objects handed over in the configuration. The same
 * address filter is then applied to the links that the ad service and the shipped settings supply.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/runtime/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/scene/Registry.h"
#include "platform/services/AdService.h"
#include "platform/services/HeadlessAds.h"
#include "platform/services/RecordingUrlOpener.h"
#include "platform/services/Settings.h"
#include "platform/services/UrlOpener.h"
#include "tests/support/Harness.h"

namespace {

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// line reads it.
void writeFile(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

}  // namespace

// ---- events and the ad SDK -------------------------------------------------------------------

TEST(EventTest, HandlersRunInSubscriptionOrderAndMayChangeTheListWhileRaised) {
    Event e;
    std::vector<std::string> log;
    // Captured by reference because the first handler is made before b has its token. A late of 0
    // means "not subscribed yet", which keeps the second raise from adding another copy.
    Event::Token b = 0, late = 0;
    e.subscribe([&] {
        log.push_back("a");
        e.unsubscribe(b);  // the next one has gone: it must not be called
        if (!late) late = e.subscribe([&] { log.push_back("late"); });
    });
    b = e.subscribe([&] { log.push_back("b"); });
    e.subscribe([&] { log.push_back("c"); });
    e.raise();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));  // one added meanwhile waits for next time
    log.clear();
    e.raise();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "late"}));
    EXPECT_TRUE(e.isSubscribed(late));
    EXPECT_FALSE(e.isSubscribed(b));
    // A token that has already gone and one that was never issued are both ignored. What remains
    // is a, c and late, hence the size of 3.
    e.unsubscribe(b);  // twice: nothing happens
    e.unsubscribe(12345);
    EXPECT_EQ(e.size(), 3u);
}

TEST(AdServiceTest, HeadlessAdsRecordCallsAndRaiseWhatTheTestSays) {
    HeadlessAds ads;
    int ready = 0, watched = 0;
    ads.initializationSucceeded.subscribe([&] { ++ready; });
    // The token is kept so that the handler can be removed later, to show that a completion then
    // reaches nobody.
    const Event::Token reward = ads.rewardedVideoCompleted.subscribe([&] { ++watched; });

    // Like the real SDK it reports success only once it was asked to start.
    EXPECT_FALSE(ads.completeInitialization());
    EXPECT_EQ(ready, 0);
    ads.registerTestDevice("device-1");
    ads.initialize(true);
    ads.initialize(false);
    EXPECT_TRUE(ads.completeInitialization());
    EXPECT_EQ(ready, 1);

    ads.showBanner(0);
    ads.hideBanner();
    ads.showInterstitial(3);
    ads.loadRewardedVideo(5);
    ads.showRewardedVideo(5);
    ads.completeRewardedVideo();
    EXPECT_EQ(watched, 1);
    // A completion with no show since, as a network may send: still delivered, the game guards.
    ads.completeRewardedVideo();
    EXPECT_EQ(watched, 2);
    ads.rewardedVideoCompleted.unsubscribe(reward);
    ads.completeRewardedVideo();
    EXPECT_EQ(watched, 2);

    // Calls without a placement are recorded with -1. The completions raised by the test are not
    // in the list, as they are news from the network and not requests made by the game.
    const std::vector<std::pair<std::string, int>> expected = {
        {"registerTestDevice", -1}, {"initialize", -1},      {"initialize", -1},       {"showBanner", 0},
        {"hideBanner", -1},         {"showInterstitial", 3}, {"loadRewardedVideo", 5}, {"showRewardedVideo", 5}};
    ASSERT_EQ(ads.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(ads.calls[i].name, expected[i].first) << i;
        EXPECT_EQ(ads.calls[i].placement, expected[i].second) << i;
    }
    // Entries 1 and 2 are the two initialize calls, so each call keeps its own consent value, in
    // order.
    EXPECT_TRUE(ads.calls[1].consent);
    EXPECT_FALSE(ads.calls[2].consent);
    EXPECT_EQ(ads.testDevices, std::vector<std::string>{"device-1"});
    EXPECT_EQ(ads.count("initialize"), 2u);
    EXPECT_EQ(ads.count("showRewardedVideo"), 1u);

    // The store addresses are ones the opener accepts.
    EXPECT_TRUE(UrlOpener::allowed(ads.rateUsUrl()));
    EXPECT_TRUE(UrlOpener::allowed(ads.moreGamesUrl()));
}

namespace {
// Asks the engine's services for a banner and the rating page as soon as it starts.
class AdProbe : public Component {
public:
    // Goes through engine() for both services, so what gets recorded shows which objects the
    // engine handed out.
    void start() override {
        engine().ads().showBanner(2);
        engine().urls().open(engine().ads().rateUsUrl());
    }
};
}  // namespace

TEST(AdServiceTest, ComponentsReachTheServicesTheEngineWasGiven) {
    // The test keeps its own shared pointers, so it can read the recordings after the engine has
    // used the objects.
    auto ads = std::make_shared<HeadlessAds>();
    ads->rateUs = "https://example.org/rate";
    auto urls = std::make_shared<RecordingUrlOpener>();
    EngineConfig cfg;
    cfg.memoryStore = true;
    cfg.echoLog = false;
    cfg.ads = ads;
    cfg.urls = urls;
    // Registering the type is what lets the scene text below name "AdProbe" as a component.
    cfg.registerTypes = [](Registry& r) { r.add<AdProbe>("AdProbe"); };
    Engine engine(cfg);
    ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": [{"name": "P", "components": [{"type": "AdProbe"}]}]})",
                                             "probe.json", 1));
    // A single frame is enough for the component's start to have run.
    engine.frame(1.f / 60);
    EXPECT_EQ(ads->count("showBanner"), 1u);
    // Asking for the rating address is not recorded as an ad call, so the banner is the one entry.
    ASSERT_EQ(ads->calls.size(), 1u);
    EXPECT_EQ(ads->calls[0].placement, 2);
    EXPECT_EQ(urls->opened, std::vector<std::string>{"https://example.org/rate"});

    // Without any, the engine runs on the headless forms.
    Harness h;
    // A pointer dynamic_cast gives null when the object is of another type, so this tests the
    // actual class behind the interface.
    EXPECT_NE(dynamic_cast<HeadlessAds*>(&h.engine().ads()), nullptr);
    EXPECT_NE(dynamic_cast<RecordingUrlOpener*>(&h.engine().urls()), nullptr);
}

// ---- address opener --------------------------------------------------------------------------

TEST(UrlOpenerTest, OnlyPlainWebAndStoreAddressesAreAllowed) {
    const char* good[] = {"http://a", "https://busgame.example/privacy", "market://details?id=com.x.y",
                          "https://play.google.com/store/apps/details?id=com.busgame.schoolbus&hl=en",
                          "https://x/%20encoded;semicolon$(kept)`as`text", "file:///usr/share/busgame/privacy.html",
                          "file:///home/jo/My%20Games/privacy.html"};
    for (const char* u : good) EXPECT_TRUE(UrlOpener::allowed(u)) << u;
    // The prefix has 10 characters, so with kMaxLength letters after it the address is 10 over the
    // limit.
    const std::string tooLong = "https://x/" + std::string(UrlOpener::kMaxLength, 'a');
    const std::string bad[] = {"",
                               "https://",
                               "http:/a",
                               "ftp://a",
                               "file:///etc/passwd",
                               "file://privacy.html",
                               "file:///x/run.sh",
                               "file:///x/page.html.sh",
                               "file:///x/../etc/page.html",
                               "file:///x/%2e%2e/page.html",
                               "file:///x/./page.html",
                               "file:///x/page.html?q",
                               "file:///x/my page.html",
                               "FILE:///x/page.html",
                               "javascript:alert(1)",
                               "intent://x",
                               "mailto:a@b",
                               "HTTPS://A",
                               " https://a",
                               "-https://a",
                               "https://a b",
                               "https://a\nb",
                               "https://a\tb",
                               std::string("https://a\0b", 11),
                               "https://a\x7f",
                               tooLong};
    for (const std::string& u : bad) EXPECT_FALSE(UrlOpener::allowed(u)) << u;
}

TEST(UrlOpenerTest, StoreAddressesHaveAWebFormAndLocalFilesAnAddress) {
    // Market addresses map to their web pages, and anything else passes through unchanged,
    // including the empty string.
    const std::pair<std::string, std::string> forms[] = {
        {"market://details?id=com.busgame.citybus", "https://play.google.com/store/apps/details?id=com.busgame.citybus"},
        {"market://dev?id=busgame", "https://play.google.com/store/apps/dev?id=busgame"},
        {"market://search?q=bus", "https://play.google.com/store/search?q=bus"},
        {"https://a/b", "https://a/b"},
        {"", ""},
    };
    for (const auto& [in, out] : forms) {
        EXPECT_EQ(UrlOpener::webForm(in), out) << in;
        // The empty form is skipped because the filter refuses an empty address.
        if (!out.empty()) EXPECT_TRUE(UrlOpener::allowed(UrlOpener::webForm(in))) << in;
    }
    EXPECT_EQ(UrlOpener::fileUrl("/usr/share/busgame/privacy.html"), "file:///usr/share/busgame/privacy.html");
    // Escaping works on bytes: an accented e is C3 A9 in UTF-8 and becomes %C3%A9. '#' becomes
    // %23, as it would otherwise begin a fragment, while the slashes stay as they are.
    EXPECT_EQ(UrlOpener::fileUrl("/home/Jo Smith/\xc3\xa9t\xc3\xa9/p#1.html"),
              "file:///home/Jo%20Smith/%C3%A9t%C3%A9/p%231.html");
    EXPECT_TRUE(UrlOpener::allowed(UrlOpener::fileUrl("/home/Jo Smith/\xc3\xa9t\xc3\xa9/p#1.html")));
    // A path that is not absolute has no file address; the empty result is one the filter refuses.
    EXPECT_EQ(UrlOpener::fileUrl("relative/privacy.html"), "");
    EXPECT_EQ(UrlOpener::fileUrl(""), "");

    // The recorder applies the same rules as the filter and sorts each address into opened or
    // refused.
    RecordingUrlOpener r;
    EXPECT_TRUE(r.open("https://a"));
    EXPECT_FALSE(r.open("file:///etc/passwd"));
    EXPECT_EQ(r.opened, std::vector<std::string>{"https://a"});
    EXPECT_EQ(r.refused, std::vector<std::string>{"file:///etc/passwd"});
}

TEST(SettingsTest, ReadsAFlatObjectOfStringsAndReportsTheRest) {
    Harness h;
    const auto file = h.dataDir() / "settings.json";
    struct Case {
        const char* name;
        std::string text;
        std::map<std::string, std::string> values;  // what reads back
        std::vector<std::string> errors;            // parts of the error lines, in order
    };
    // In the mixed case the number and the nested object are skipped with one line each, and the
    // later "c" is still read. Text that does not parse and a top-level array both give one line
    // and no values.
    const Case cases[] = {
        {"good", R"({"a": "https://a", /* comments are fine */ "b": ""})", {{"a", "https://a"}, {"b", ""}}, {}},
        {"mixed",
         R"({"a": "x", "n": 3, "o": {"k": "v"}, "c": "y"})",
         {{"a", "x"}, {"c", "y"}, {"n", ""}, {"o", ""}},
         {"Setting 'n' in ", "Setting 'o' in "}},
        {"not json", "{\"a\": ", {{"a", ""}}, {"is not a JSON object; using defaults"}},
        {"not an object", R"(["a", "b"])", {{"a", ""}}, {"is not a JSON object; using defaults"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, c.text);
        Log log;
        log.setEcho(false);
        // New for each case, so a value from an earlier text cannot satisfy a later check.
        Settings s;
        s.load(file, log);
        for (auto& [k, v] : c.values) EXPECT_EQ(s.get(k), v) << k;
        // Stops here on a wrong count, because the loop below indexes both lists together.
        ASSERT_EQ(log.errors().size(), c.errors.size());
        for (size_t i = 0; i < c.errors.size(); ++i)
            EXPECT_NE(log.errors()[i].find(c.errors[i]), std::string::npos) << log.errors()[i];
    }

    // No file at all: every value reads empty, quietly.
    Log log;
    Settings s;
    s.load(h.dataDir() / "absent.json", log);
    EXPECT_EQ(s.get("game1Url"), "");
    EXPECT_TRUE(log.errors().empty());
    s.set("game1Url", "https://a");
    EXPECT_EQ(s.get("game1Url"), "https://a");
}

TEST(SettingsTest, ShippedSettingsHoldEveryAddressTheGameOpens) {
    Log log;
    log.setEcho(false);
    Settings s;
    // BUSGAME_CONTENT_DIR comes from the build, so this reads the real shipped file and not a
    // sample.
    s.load(std::filesystem::path(BUSGAME_CONTENT_DIR) / "settings.json", log);
    EXPECT_TRUE(log.errors().empty());
    for (const char* key : {"game1Url", "game2Url", "game3Url"}) {
        SCOPED_TRACE(key);
        // An absent key reads as an empty string, which the filter refuses, so a forgotten address
        // fails here too.
        EXPECT_TRUE(UrlOpener::allowed(s.get(key))) << s.get(key);
    }
    // The privacy policy is a page shipped in the content folder.
    const std::string policy = s.get("privacyPolicyUrl");
    // Without a slash the value can be neither a web address nor a path into another folder, just
    // a name inside the content folder.
    EXPECT_EQ(policy.find('/'), std::string::npos) << policy;
    // An empty setting fails as well, since the path would then be the folder itself and not a
    // regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(BUSGAME_CONTENT_DIR) / policy)) << policy;
    // No content server is named: promotion is off until an operator sets one.
    EXPECT_EQ(s.get("contentServerUrl"), "");
    // No value names a placeholder domain, which a lookup would send to whoever answers for it.
    std::string all;
    // Each value is followed by a newline, which marks where it ends for the search below.
    for (const char* key : {"game1Url", "game2Url", "game3Url", "privacyPolicyUrl", "contentServerUrl",
                            "storeAddress", "appIdentifier"})
        all += s.get(key) + "\n";
    // ".test" is looked for before a slash or at the end of a value, so that a longer word
    // starting with those letters does not count as a match.
    for (const char* placeholder : {".example", "example.com", "example.org", "example.net", ".test/", ".test\n",
                                    ".invalid", ".localhost", ".local/"})
        EXPECT_EQ(all.find(placeholder), std::string::npos) << placeholder;
}
