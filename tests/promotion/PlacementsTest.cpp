// Banner, interstitial and rewarded-video placements and the ad flags, on fixtures, the real
// start-up scene and the level fixture with the house-ads provider.
#include <gtest/gtest.h>

#include <map>

#include "level/GameManager.h"
#include "platform/services/HeadlessAds.h"
#include "platform/services/HouseAds.h"
#include "promotion/PluginsInitialization.h"
#include "promotion/RewardedVideo.h"
#include "promotion/ShowAds.h"
#include "support/GameStatics.h"
#include "tests/level/LevelScene.h"
#include "tests/support/Harness.h"

namespace {

// Switching screens on and off drives the placements, and the tests read back the calls the
// provider recorded, their placement numbers and the handlers subscribed to its completion signal.
// The flags isPluginInitialized and isRewarded are static and outlive an engine, so the tests on
// this small scene and on the start-up scene clear them before and after. The later fixtures put a
// placement beside the level controller and watch the stored Cash to see which of the two a
// completed video pays.
constexpr const char* kScreens = R"({"objects": [
  {"name": "Flags", "components": [{"type": "PluginsInitialization"}]},
  {"name": "Screen", "active": false, "components": [{"type": "Banner", "isBanner": true},
    {"type": "ShowAds", "index": 3}, {"type": "RewardedVideo", "index": 2}]},
  {"name": "Other", "active": false, "components": [{"type": "Banner", "isBanner": false}]}]})";

// Screen and Other start inactive, so loading the scene shows no placement and each test picks the
// moment.
class Placements : public ::testing::Test {
protected:
    void SetUp() override {
        // Flags left by an earlier test would otherwise be seen by the scene as it loads.
        resetGameStatics();
        ASSERT_TRUE(h.load(kScreens, 1));
        h.frames(1);
    }
    void TearDown() override { resetGameStatics(); }
    // The cast throws if the engine holds another kind of provider; InstantAds derives from
    // HeadlessAds and passes.
    HeadlessAds& ads() { return dynamic_cast<HeadlessAds&>(h.engine().ads()); }
    void show(const char* path, bool on) { h.obj(path).setActive(on); }
    RewardedVideo& video() { return h.comp<RewardedVideo>("/Screen"); }
    Harness h;
};

// Shows the same screens before and after the SDK's success: at first only the completion handler
// is subscribed, afterwards each placement reaches the provider.
TEST_F(Placements, NothingIsAskedOfTheSdkBeforeItReportsSuccess) {
    show("/Screen", true);
    video().showRewardedVideo();
    h.comp<ShowAds>("/Screen").TestingAd();
    show("/Other", true);
    for (const char* call : {"showBanner", "hideBanner", "showInterstitial", "loadRewardedVideo", "showRewardedVideo"})
        EXPECT_EQ(ads().count(call), 0u) << call;
    EXPECT_EQ(ads().rewardedVideoCompleted.size(), 1u) << "subscribed all the same";

    // Loading the Flags object does not ask for initialisation by itself, so the test makes that
    // request before it can complete one.
    EXPECT_FALSE(ads().completeInitialization()) << "never asked to initialise";
    ads().initialize(true);
    ASSERT_TRUE(ads().completeInitialization());
    EXPECT_TRUE(PluginsInitialization::isPluginInitialized);
    EXPECT_EQ(h.logLines().back(), "Plugins Initialized Successfully.....!!!");

    // Screen was already active when success came. The counts of exactly one below show that
    // success alone does not make up for the missed calls; the screen has to be shown again.
    show("/Screen", false);
    show("/Screen", true);
    ASSERT_EQ(ads().count("showBanner"), 1u);
    EXPECT_EQ(ads().count("showInterstitial"), 1u);
    EXPECT_EQ(ads().count("loadRewardedVideo"), 1u);
    // Other was last shown before success, when its hide request was held back, so it too must go
    // off and on.
    show("/Other", false);
    show("/Other", true);
    EXPECT_EQ(ads().count("hideBanner"), 1u) << "a banner left from the last screen goes";
    h.comp<ShowAds>("/Screen").TestingAd();
    EXPECT_EQ(ads().count("showInterstitial"), 2u);
    const std::map<std::string, int> placements = {
        {"showInterstitial", 3}, {"loadRewardedVideo", 2}, {"showBanner", 0}};
    // Calls missing from the map, such as hideBanner, are passed over. The banner has no index in
    // the scene and is expected to use 0.
    for (auto& c : ads().calls) {
        auto it = placements.find(c.name);
        if (it != placements.end()) {
            EXPECT_EQ(c.placement, it->second) << c.name;
        }
    }
}

TEST_F(Placements, RewardedVideoTakesOnlyCompletionsOfItsOwnRequest) {
    PluginsInitialization::isPluginInitialized = true;
    show("/Screen", true);
    show("/Screen", false);
    show("/Screen", true);
    EXPECT_EQ(ads().rewardedVideoCompleted.size(), 1u) << "one handler however often shown";

    ads().completeRewardedVideo();  // at process start, nothing asked for
    EXPECT_FALSE(PluginsInitialization::isRewarded) << "a stray completion is not taken";
    // Set beforehand so that the request can be seen to clear it; only the completion may raise it
    // again.
    PluginsInitialization::isRewarded = true;
    video().showRewardedVideo();
    EXPECT_FALSE(PluginsInitialization::isRewarded);
    EXPECT_EQ(ads().calls.back().name, "showRewardedVideo");
    EXPECT_EQ(ads().calls.back().placement, 2);
    ads().completeRewardedVideo();
    EXPECT_TRUE(PluginsInitialization::isRewarded);
    // Lowered by hand: the first completion used up the request, so a second one must leave the
    // flag down.
    PluginsInitialization::isRewarded = false;  // as another screen's request leaves it
    ads().completeRewardedVideo();
    EXPECT_FALSE(PluginsInitialization::isRewarded) << "that completion belongs to the other screen";

    // Hiding the screen also unsubscribes, so a hidden placement cannot take a later completion.
    show("/Screen", false);
    EXPECT_EQ(ads().rewardedVideoCompleted.size(), 0u);
}

// An ad network that reports the watched video before the show call returns.
class InstantAds : public HeadlessAds {
public:
    // The base call records the request first, then the completion arrives while the placement is
    // still inside its own show call.
    void showRewardedVideo(int p) override {
        HeadlessAds::showRewardedVideo(p);
        completeRewardedVideo();
    }
};

// The placement must clear the flag and note its request before it calls the provider. A clear
// that came afterwards, or a completion taken for a stray, would leave isRewarded false here.
TEST_F(Placements, AVideoCompletedWithinTheShowCallIsTaken) {
    // The ad network is in its slot from the start: the screen is loaded again with it.
    h.useServices([](EngineConfig& c) { c.ads = std::make_shared<InstantAds>(); });
    ASSERT_TRUE(h.load(kScreens, 1));
    h.frames(1);
    PluginsInitialization::isPluginInitialized = true;
    PluginsInitialization::isRewarded = true;
    show("/Screen", true);
    video().showRewardedVideo();
    EXPECT_TRUE(PluginsInitialization::isRewarded);
}

// The flag must be raised by a handler that outlives the scene it started in, first across one
// load and then with a second, short-lived flags object about.
TEST(AdFlags, SuccessAfterTheStartupSceneIsGoneStillLands) {
    resetGameStatics();
    Harness h;
    ASSERT_TRUE(h.loadBuild(0));
    h.frames(1);
    ASSERT_TRUE(h.press("/UserConsent/ConsentPanel/Card/Ok"));
    ASSERT_TRUE(h.loadBuild(1));  // the menu is up before the SDK answers
    auto& ads = dynamic_cast<HeadlessAds&>(h.engine().ads());
    ASSERT_TRUE(ads.completeInitialization());
    EXPECT_TRUE(PluginsInitialization::isPluginInitialized);

    // A flags object that does not survive the load leaves no handler behind that could run.
    resetGameStatics();
    ASSERT_TRUE(h.load(R"({"objects": [{"name": "Flags", "components": [{"type": "PluginsInitialization"}]}]})", 3));
    ASSERT_TRUE(h.loadBuild(4));
    h.frames(1);
    ASSERT_TRUE(ads.completeInitialization());
    EXPECT_TRUE(PluginsInitialization::isPluginInitialized) << "the persistent one took it";
    resetGameStatics();
}

// The level's double-cash video on the house-ads provider, with a placement subscribed ahead of
// the level controller.
class HouseVideo : public LevelTest {
protected:
    // The base SetUp comes first because the scene and harness used below are its work. The
    // engine's configuration shares ownership of the provider, which keeps the plain pointer
    // house_ good after the local one is gone.
    void SetUp() override {
        LevelTest::SetUp();
        auto house = std::make_shared<HouseAds>();
        house_ = house.get();
        h.useServices([house](EngineConfig& c) { c.ads = house; });
        house_->initialize(true);
        PluginsInitialization::isPluginInitialized = true;
        // Goes in at the front because object order decides who subscribes first: this placement
        // sees each completion before the level does and must leave it alone.
        scene["objects"].insert(
            scene["objects"].begin(),
            nlohmann::json::parse(R"({"name": "Promo", "components": [{"type": "RewardedVideo", "index": 5}]})"));
    }
    // Touches the middle of the close button for the current screen size, then runs a frame so
    // that the touch is handled.
    void tapClose() {
        vec2 at = HouseAds::closeRect(h.engine().input().screenSize).center();
        h.input().touch(TouchPhase::Began, at, 4);
        h.input().touch(TouchPhase::Ended, at, 4);
        h.frames(1);
    }
    HouseAds* house_ = nullptr;
};

TEST_F(HouseVideo, ClosingEarlyPaysNothingWatchingThroughPaysOnce) {
    load();
    gm().ActivePanel(1);
    ASSERT_EQ(store().getInt("Cash"), 5000);
    ASSERT_TRUE(h.press("/Canvas/Dialogues/Complete/DoubleCash"));
    ASSERT_EQ(house_->card(), HouseAds::Card::Rewarded);
    h.seconds(2);
    tapClose();
    EXPECT_EQ(house_->card(), HouseAds::Card::None);
    // With the two seconds before closing this makes eight, well past the countdown, so a closed
    // card that still paid late would show up.
    h.seconds(6);
    EXPECT_EQ(store().getInt("Cash"), 5000);
    EXPECT_TRUE(shown("/Canvas/Dialogues/Complete/DoubleCash"));

    ASSERT_TRUE(h.press("/Canvas/Dialogues/Complete/DoubleCash"));
    h.seconds(5.2);  // the game is frozen: the countdown is real time
    EXPECT_EQ(store().getInt("Cash"), 10000) << "the placement ahead of the level did not take it";
    EXPECT_FALSE(shown("/Canvas/Dialogues/Complete/DoubleCash"));
    tapClose();
    // The reward came with the countdown, before the card was closed; neither closing nor waiting
    // may add another 5000.
    h.seconds(3);
    EXPECT_EQ(store().getInt("Cash"), 10000);
}

}  // namespace

namespace {

class LevelVideos : public LevelTest {};

// Here the placement is added last, so the level hears of each completion first. Cash goes from
// 5000 to 10000 with the level's own video, stays there through two videos of the placement, and
// reaches 15000 with the level's next.
TEST_F(LevelVideos, AVideoAskedForByAnotherScreenDoesNotPayTheLevelAgain) {
    PluginsInitialization::isPluginInitialized = true;
    scene["objects"].push_back(
        nlohmann::json::parse(R"({"name": "Promo", "components": [{"type": "RewardedVideo", "index": 2}]})"));
    load();
    gm().ActivePanel(1);
    ASSERT_EQ(store().getInt("Cash"), 5000);
    gm().showRewardedVideo();
    ads_->completeRewardedVideo();
    ASSERT_EQ(store().getInt("Cash"), 10000);

    h.comp<RewardedVideo>("/Promo").showRewardedVideo();
    ads_->completeRewardedVideo();
    EXPECT_EQ(store().getInt("Cash"), 10000) << "the level controller comes first, but this video was not its own";
    EXPECT_TRUE(PluginsInitialization::isRewarded) << "taken by the placement that asked";

    // The level asks but the video is not watched; the placement asks next: its video, its reward.
    gm().showRewardedVideo();
    h.comp<RewardedVideo>("/Promo").showRewardedVideo();
    ads_->completeRewardedVideo();
    EXPECT_EQ(store().getInt("Cash"), 10000);
    EXPECT_TRUE(PluginsInitialization::isRewarded);
    // The level's abandoned request leaves nothing owing: this video adds 5000 once, not twice.
    gm().showRewardedVideo();
    ads_->completeRewardedVideo();
    EXPECT_EQ(store().getInt("Cash"), 15000) << "the level's own next video pays";
}

}  // namespace
