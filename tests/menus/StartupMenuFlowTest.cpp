// The game from a fresh install through the start-up scene into the main menu and its screens,
// on the real scenes, the real store in a temporary folder and a settable clock.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "menus/MainMenu.h"
#include "platform/media/AudioSource.h"
#include "menus/DailyRewards.h"
#include "platform/services/HeadlessAds.h"
#include "platform/services/HeadlessNotifications.h"
#include "platform/services/ProgressStore.h"
#include "platform/services/RecordingUrlOpener.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/GameStatics.h"
#include "tests/support/Harness.h"

namespace {

constexpr const char* kOk = "/UserConsent/ConsentPanel/Card/Ok";
constexpr const char* kNo = "/UserConsent/ConsentPanel/Card/No";
constexpr const char* kClaim = "/Canvas/DailyReward/Card/Claim";
// In seconds, the unit the test clock steps in.
constexpr int64_t kHour = 3600;

class StartupMenu : public ::testing::Test {
protected:
    void SetUp() override { resetGameStatics(); }
    void TearDown() override { resetGameStatics(); }

    // The cast is to a reference, so a service of another kind throws instead of yielding null.
    // This and the accessors below go through `h` on each call, which keeps them valid after a
    // relaunch.
    HeadlessAds& ads() { return dynamic_cast<HeadlessAds&>(h.engine().ads()); }
    RecordingUrlOpener& urls() { return dynamic_cast<RecordingUrlOpener&>(h.engine().urls()); }
    HeadlessNotifications& notes() { return dynamic_cast<HeadlessNotifications&>(h.engine().notifications()); }
    ProgressStore& store() { return h.engine().store(); }
    int sceneIndex() { return h.engine().scenes().currentIndex(); }
    // Looks at the parents too: an object that is itself active counts as hidden when its panel is
    // closed.
    bool shown(const std::string& path) { return h.obj(path).activeInHierarchy(); }
    AudioSource& music() { return h.comp<AudioSource>("/Main Camera"); }
    // In the order main, exit, help, so {true, false, false} means that only the main panel shows.
    // The reward panel is not covered and has to be checked separately.
    std::vector<bool> panels() {
        std::vector<bool> out;
        for (const char* p : {"/Canvas/MainPanel", "/Canvas/ExitDialogue", "/Canvas/HelpPanel"})
            out.push_back(shown(p));
        return out;
    }
    std::vector<bool> helpPages() {
        std::vector<bool> out;
        for (int i = 0; i < 4; ++i) out.push_back(shown("/Canvas/HelpPanel/Page" + std::to_string(i)));
        return out;
    }
    // From a fresh install: consent answered with the given button, then into the main menu.
    void throughStartup(const char* answer) {
        // These ASSERTs leave only this helper. A caller that must not go on after a failure wraps
        // the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(h.loadBuild(0));
        h.frames(1);
        ASSERT_TRUE(h.press(answer));
        ASSERT_TRUE(ads().completeInitialization());
        // The start-up scene holds for about 5 seconds after the answer, so 5.1 is just past the
        // change to the menu.
        h.seconds(5.1);
        ASSERT_EQ(sceneIndex(), 1);
    }

    Harness h;
};

// One continuous session: each block starts from the store, clock and open panels the block before
// it left, so steps cannot be reordered or dropped on their own.
TEST_F(StartupMenu, FreshInstallConsentMenuDailyRewardSoundHelpAndExit) {
    ASSERT_TRUE(h.loadBuild(0));
    h.frames(1);
    EXPECT_TRUE(shown("/UserConsent/ConsentPanel"));
    EXPECT_TRUE(h.comp<Canvas>("/UserConsent").enabled()) << "switched on by the dialogue";
    EXPECT_FALSE(shown("/Splash/Loading"));
    // Twice as long as the start-up scene waits once it has an answer, so a timer that started too
    // early would show here.
    h.seconds(10);
    EXPECT_EQ(sceneIndex(), 0) << "nothing loads before an answer";
    EXPECT_EQ(ads().count("initialize"), 0u);

    ASSERT_TRUE(h.press(kOk));
    // Two keys are kept: `UserConsent` records that the question was answered, `isUserConsent`
    // what the answer was. A refusal leaves the second at 0, which alone could not be told from no
    // answer.
    EXPECT_EQ(store().getInt("UserConsent"), 1);
    EXPECT_EQ(store().getInt("isUserConsent"), 1);
    ASSERT_EQ(ads().count("initialize"), 1u);
    EXPECT_TRUE(ads().calls.back().consent);
    EXPECT_FALSE(shown("/UserConsent"));
    EXPECT_TRUE(shown("/Splash/Loading"));
    EXPECT_FALSE(PluginsInitialization::isPluginInitialized);
    ASSERT_TRUE(ads().completeInitialization());
    EXPECT_TRUE(PluginsInitialization::isPluginInitialized);
    EXPECT_NE(std::find(h.logLines().begin(), h.logLines().end(), "Plugins Initialized Successfully.....!!!"),
              h.logLines().end());
    // 4.9 seconds and then 0.2 more bracket the 5 second wait: still scene 0 before it, scene 1
    // after it.
    h.seconds(4.9);
    EXPECT_EQ(sceneIndex(), 0);
    h.seconds(0.2);
    ASSERT_EQ(sceneIndex(), 1);
    EXPECT_NE(h.scene().find("PluginsInitialization"), nullptr) << "the ad flags' object came along";
    h.frames(1);
    EXPECT_EQ(ads().count("showBanner"), 1u) << "the menu carries the banner";

    // Fresh install: the main panel only, sound on, the daily reward offered at day 1.
    EXPECT_EQ(panels(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(h.comp<Image>("/Canvas/MainPanel/Sound").sprite.name, "sound_on");
    EXPECT_FALSE(music().mute);
    ASSERT_TRUE(shown("/Canvas/DailyReward"));
    // Day 1's bus is the free one every player has: it is paid out at its worth, and says so.
    EXPECT_EQ(h.comp<Text>("/Canvas/DailyReward/Card/Day").text, "Day 1: $500 (you have bus 1 already)");
    // `press` returns false when the button cannot be reached, so this proves that the panel
    // blocks the menu, not merely that it is visible.
    EXPECT_FALSE(h.press("/Canvas/MainPanel/Play")) << "the reward panel lies over the menu";

    ASSERT_TRUE(h.press(kClaim));
    EXPECT_EQ(store().getInt("Cash"), 500);
    EXPECT_EQ(store().getInt("LastReward"), 1);
    ASSERT_TRUE(shown("/Canvas/RewardGiven"));
    EXPECT_EQ(h.comp<Text>("/Canvas/RewardGiven/Card/Message").text, "You own bus 1 already: you got $500 instead!");
    ASSERT_TRUE(h.press("/Canvas/RewardGiven/Card/Ok"));
    ASSERT_EQ(notes().scheduled.size(), 1u);
    // A reference into the list, used only before the second claim adds to it. The delay of 86400
    // seconds is 24 hours, the time until the next reward.
    const Notification& n = notes().scheduled[0];
    EXPECT_EQ(n.delaySeconds, 86400);
    EXPECT_FALSE(n.title.empty());
    EXPECT_FALSE(n.message.empty());
    EXPECT_EQ(n.smallIconColor, (Color{0, 0.6f, 1, 1}));
    h.frames(1);
    EXPECT_FALSE(shown("/Canvas/DailyReward"));

    // 23 hours and then 7 more make 30 hours since the claim, one on each side of the day that
    // must pass. No new launch is needed: the open menu notices the time by itself within two
    // frames.
    h.clock().step(23 * kHour);
    h.frames(2);
    EXPECT_FALSE(shown("/Canvas/DailyReward")) << "23 hours later nothing is offered";
    h.clock().step(7 * kHour);
    h.frames(2);
    ASSERT_TRUE(shown("/Canvas/DailyReward"));
    EXPECT_EQ(h.comp<Text>("/Canvas/DailyReward/Card/Day").text, "Day 2: Bus 2");
    ASSERT_TRUE(h.press(kClaim));
    // Store keys count buses from 0 and texts from 1, so "Bus 2" is stored as `Bus1`. The cash
    // stays at 500 because this bus was not owned yet and is handed over itself, without money in
    // its place.
    EXPECT_EQ(store().getString("Bus1"), "Purchased");
    EXPECT_EQ(store().getInt("Cash"), 500);
    EXPECT_EQ(h.comp<Text>("/Canvas/RewardGiven/Card/Message").text, "You got bus 2! It waits in the garage.");
    ASSERT_TRUE(h.press("/Canvas/RewardGiven/Card/Ok"));
    EXPECT_EQ(notes().scheduled.size(), 2u);
    h.frames(1);

    // Each command plays the click once.
    const size_t clicks = music().oneShotCount("button_click");
    // The click count is compared with a value taken just before, since the buttons pressed
    // earlier may have clicked on the same source.
    ASSERT_TRUE(h.press("/Canvas/MainPanel/Sound"));
    // The stored value is inverted: 1 means muted and 0 means sound on. An absent key reads as 0,
    // so a fresh install plays sound.
    EXPECT_EQ(store().getInt("Sound"), 1);
    EXPECT_TRUE(music().mute);
    EXPECT_EQ(h.comp<Image>("/Canvas/MainPanel/Sound").sprite.name, "sound_off");
    ASSERT_TRUE(h.press("/Canvas/MainPanel/Sound"));
    EXPECT_EQ(store().getInt("Sound"), 0);
    EXPECT_FALSE(music().mute);
    EXPECT_EQ(h.comp<Image>("/Canvas/MainPanel/Sound").sprite.name, "sound_on");
    EXPECT_EQ(music().oneShotCount("button_click"), clicks + 2);

    ASSERT_TRUE(h.press("/Canvas/MainPanel/Help"));
    EXPECT_EQ(panels(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(helpPages(), (std::vector<bool>{true, false, false, false}));
    // With four pages, Previous on page 0 lands on page 3 and Next on page 3 lands on page 0.
    ASSERT_TRUE(h.press("/Canvas/HelpPanel/Previous"));
    EXPECT_EQ(helpPages(), (std::vector<bool>{false, false, false, true})) << "back from the first page wraps";
    ASSERT_TRUE(h.press("/Canvas/HelpPanel/Next"));
    EXPECT_EQ(helpPages(), (std::vector<bool>{true, false, false, false})) << "on from the last page wraps";
    // From page 0 three presses go through 1 and 2 to 3, so the pages in the middle are stepped
    // through as well as the wrap.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(h.press("/Canvas/HelpPanel/Next"));
    EXPECT_EQ(helpPages(), (std::vector<bool>{false, false, false, true}));
    ASSERT_TRUE(h.press("/Canvas/HelpPanel/Close"));
    EXPECT_EQ(panels(), (std::vector<bool>{true, false, false}));

    ASSERT_TRUE(h.press("/Canvas/MainPanel/Exit"));
    EXPECT_EQ(panels(), (std::vector<bool>{false, true, false}));
    ASSERT_TRUE(h.press("/Canvas/ExitDialogue/Card/Exit_No"));
    EXPECT_EQ(panels(), (std::vector<bool>{true, false, false}));
    // Checked between the two answers, because the request is expected to be set by the end and a
    // late check could not tell which button made it.
    EXPECT_FALSE(h.engine().scenes().quitRequested());
    ASSERT_TRUE(h.press("/Canvas/MainPanel/Exit"));
    ASSERT_TRUE(h.press("/Canvas/ExitDialogue/Card/Exit_Yes"));
    EXPECT_TRUE(h.engine().scenes().quitRequested());
}

// Exit shows one interstitial a launch at most, and none to a player who quit less than a
// minute ago and came back to quit again.
TEST_F(StartupMenu, ExitShowsOneInterstitialALaunchAndNoneSoonAfterTheLastQuit) {
    // Wrapped so that a failed start-up ends the test here, not with confusing failures on menu
    // objects that never loaded.
    ASSERT_NO_FATAL_FAILURE(throughStartup("/UserConsent/ConsentPanel/Card/Ok"));
    ASSERT_TRUE(h.press("/Canvas/DailyReward/Card/Later")) << "the reward panel closes unclaimed";
    h.frames(2);
    EXPECT_FALSE(shown("/Canvas/DailyReward"));
    // Closing the panel with Later must not count as a claim, or the day's reward would be lost.
    EXPECT_EQ(store().getInt("LastReward"), 0);
    // The exit question is opened three times and declined, yet the total stays at one
    // interstitial.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(h.press("/Canvas/MainPanel/Exit"));
        ASSERT_TRUE(h.press("/Canvas/ExitDialogue/Card/Exit_No"));
    }
    EXPECT_EQ(ads().count("showInterstitial"), 1u);
    ASSERT_TRUE(h.press("/Canvas/MainPanel/Exit"));
    ASSERT_TRUE(h.press("/Canvas/ExitDialogue/Card/Exit_Yes"));

    // The next launch, 30 seconds on: quitting again shows none. Two minutes on, one again.
    for (auto [later, shows] : {std::pair{30, 0u}, std::pair{120, 1u}}) {
        // The scene is only loaded again in the same process, so the once-a-launch flag has to be
        // cleared by hand. Otherwise it would hide the ad in both rounds and the 120 second case
        // would fail.
        MainMenu::exitAdShown = false;  // a new launch
        // Each delay counts from the quit just before it, because every round ends with Exit_Yes.
        // The second round is thus 120 seconds after the first round's quit, not 150 after the
        // original one.
        h.clock().step(later);
        ASSERT_TRUE(h.loadBuild(1));
        h.frames(2);
        ASSERT_TRUE(h.press("/Canvas/DailyReward/Card/Later")) << "offered again at the next visit";
        h.frames(1);
        // The recorder keeps counting across rounds, so the difference is compared: 1 - 1 = 0
        // after 30 seconds, 2 - 1 = 1 after 120.
        const size_t before = ads().count("showInterstitial");
        ASSERT_TRUE(h.press("/Canvas/MainPanel/Exit")) << later;
        EXPECT_EQ(ads().count("showInterstitial") - before, shows) << later << " s after the last quit";
        ASSERT_TRUE(h.press("/Canvas/ExitDialogue/Card/Exit_Yes"));
    }
}

// Escape (B on a pad) is the way back on every screen: it declines the consent, which keeps
// the ads unpersonalised, and closes the top dialogue of the menu, or asks to quit.
TEST_F(StartupMenu, EscapeDeclinesTheConsentAndBacksOutOfTheMenuDialogues) {
    // The key is released and a frame run before returning, so each call is a fresh press and not
    // one key held down.
    auto escape = [&] {
        h.input().keyDown(Key::Escape);
        h.frames(1);
        h.input().keyUp(Key::Escape);
        h.frames(1);
    };
    ASSERT_TRUE(h.loadBuild(0));
    h.frames(1);
    escape();
    EXPECT_EQ(store().getInt("isUserConsent"), 0);
    // An absent key also reads as 0, so only this line proves that Escape stored a refusal and did
    // not just leave the question open.
    ASSERT_TRUE(store().hasKey("isUserConsent"));
    ASSERT_TRUE(ads().completeInitialization());
    h.seconds(5.1);
    ASSERT_EQ(sceneIndex(), 1);
    ASSERT_TRUE(h.press(kClaim));
    h.press("/Canvas/RewardGiven/Card/Ok");  // what the claim gave, read
    h.frames(1);

    // The same key means something different each time: it closes help, then opens the exit
    // question from the bare main panel, then answers that question with no. It never confirms
    // quitting, as the last check shows.
    ASSERT_TRUE(h.press("/Canvas/MainPanel/Help"));
    escape();
    EXPECT_EQ(panels(), (std::vector<bool>{true, false, false})) << "help closed";
    escape();
    EXPECT_EQ(panels(), (std::vector<bool>{false, true, false})) << "the exit question";
    escape();
    EXPECT_EQ(panels(), (std::vector<bool>{true, false, false})) << "answered no";
    EXPECT_FALSE(h.engine().scenes().quitRequested());
}

TEST_F(StartupMenu, LaterLaunchesUseTheStoredAnswer) {
    // This first answer also stores `UserConsent` as 1. The cases below rely on it: they change
    // only `isUserConsent`, and the dialogue stays away in all three.
    throughStartup(kNo);
    EXPECT_EQ(store().getInt("isUserConsent"), 0);
    EXPECT_FALSE(ads().calls.front().consent);

    // A stored consent without an answer counts as refused; a stored yes as agreed.
    struct Case {
        int isUserConsent;  // -1: absent
        bool consent;
    };
    for (Case c : {Case{0, false}, Case{1, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.isUserConsent);
        if (c.isUserConsent >= 0)
            store().setInt("isUserConsent", c.isUserConsent);
        else
            store().setString("isUserConsent", "");  // reads as 0, as an absent key
        // The answer is written first because the relaunch has to find it in the store. The
        // statics are cleared afterwards, since the process is the same and the previous launch's
        // flags would still be set.
        h.relaunch();
        resetGameStatics();
        ASSERT_TRUE(h.loadBuild(0));
        h.frames(1);
        EXPECT_FALSE(shown("/UserConsent/ConsentPanel"));
        EXPECT_FALSE(shown("/UserConsent"));
        // The relaunch brings a new recorder, so one call is expected in each round and `front()`
        // is this launch's own.
        ASSERT_EQ(ads().count("initialize"), 1u);
        EXPECT_EQ(ads().calls.front().consent, c.consent);
        EXPECT_TRUE(shown("/Splash/Loading"));
        ASSERT_TRUE(ads().completeInitialization());
        h.seconds(5.1);
        EXPECT_EQ(sceneIndex(), 1);
    }
}

TEST_F(StartupMenu, PrivacyPolicyButtonAndLinkOpenTheirAddressesAndKeepTheDialogue) {
    ASSERT_TRUE(h.loadBuild(0));
    h.frames(1);
    ASSERT_TRUE(h.press("/UserConsent/ConsentPanel/Card/PrivacyPolicy"));
    // The button and the link in the text are separate ways to the same page, hence two entries in
    // the order they were used.
    ASSERT_TRUE(h.clickLink("privacy"));
    ASSERT_EQ(urls().opened.size(), 2u);
    // Both open the policy shipped with the game, as a local page.
    const std::filesystem::path policy = h.engine().config().contentDir / "privacy.html";
    ASSERT_TRUE(std::filesystem::is_regular_file(policy));
    // The path is made absolute and tidied by text alone, so /a/b/../c becomes /a/c. The
    // comparison is on exact strings, so a different spelling of the same file would fail.
    const std::string local = UrlOpener::fileUrl(std::filesystem::absolute(policy).lexically_normal().string());
    EXPECT_EQ(urls().opened[0], local);
    EXPECT_EQ(urls().opened[1], local);
    EXPECT_TRUE(UrlOpener::allowed(local)) << local;
    EXPECT_NE(std::find(h.logLines().begin(), h.logLines().end(), "Click on the privacy"), h.logLines().end());
    EXPECT_TRUE(shown("/UserConsent/ConsentPanel"));
    EXPECT_EQ(store().getInt("UserConsent"), 0);
    // Longer than the 5 second wait: reading the policy must not count as an answer and start the
    // game.
    h.seconds(6);
    EXPECT_EQ(sceneIndex(), 0);
}

TEST_F(StartupMenu, StoreLinksPlayAndUnknownCommands) {
    throughStartup(kOk);
    ASSERT_TRUE(h.press(kClaim));
    h.press("/Canvas/RewardGiven/Card/Ok");  // what the claim gave, read
    h.frames(1);
    // The expected addresses come from where the game has them: the three games from the settings,
    // the other two from the ad service.
    const std::vector<std::pair<std::string, std::string>> links = {
        {"Game1", h.engine().settings().get("game1Url")},
        {"Game2", h.engine().settings().get("game2Url")},
        {"Game3", h.engine().settings().get("game3Url")},
        {"RateUs", ads().rateUs},
        {"Moreapp", ads().moreGames},
    };
    for (auto& [button, url] : links) {
        SCOPED_TRACE(button);
        // An empty address would make the comparison below meaningless, so the settings must
        // really hold one.
        ASSERT_FALSE(url.empty());
        ASSERT_TRUE(h.press("/Canvas/MainPanel/" + button));
        EXPECT_EQ(urls().opened.back(), url);
    }
    EXPECT_EQ(store().getInt("Rate_Us"), 0);
    const size_t clicks = music().oneShotCount("button_click");
    // Called directly because no button carries this spelling. An unknown command still clicks but
    // changes nothing else, so the scene stays 1.
    h.comp<MainMenu>("/MainMenu").ControlsHandling("play");  // case matters
    h.frames(1);
    EXPECT_EQ(music().oneShotCount("button_click"), clicks + 1);
    EXPECT_EQ(sceneIndex(), 1);
    ASSERT_TRUE(h.press("/Canvas/MainPanel/Play"));
    // No frame is run in between: the garage scene is already current when `press` returns.
    EXPECT_EQ(sceneIndex(), 2);
}

TEST_F(StartupMenu, LoadingSceneHidesTheBannerAndLoadsGameplayInTheBackground) {
    ASSERT_TRUE(h.loadBuild(4));
    h.frames(1);
    EXPECT_EQ(ads().count("hideBanner"), 1u);
    EXPECT_EQ(sceneIndex(), 4);
    // The parse runs off the main loop; frames go on meanwhile.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The limit is 30 seconds of real time, as the parse runs on a real thread that the test clock
    // does not drive. The short sleep leaves that thread room to work; if time runs out, the scene
    // check below fails instead of the test hanging.
    while (sceneIndex() == 4 && std::chrono::steady_clock::now() < limit) {
        h.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(sceneIndex(), 5);
    EXPECT_NE(h.scene().find("EventHandling"), nullptr);
    // The message after << is evaluated only on failure, so `front()` is not called on an empty
    // list.
    EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
}

}  // namespace
