// The desktop's house-ads provider and the delivery rule for ad events.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/render/RenderList.h"
#include "platform/services/HeadlessAds.h"
#include "platform/services/HouseAds.h"
#include "platform/ui/UiLayout.h"
#include "tests/support/Harness.h"

namespace {

// Middle sits where an interstitial card covers it and Bottom where the banner strip lies, so
// pressing them shows which of the two takes touches away from the scene.
constexpr const char* kScene = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
  {"name": "Middle", "components": [{"type": "Button", "size": [300, 300]}]},
  {"name": "Bottom", "components": [{"type": "Button", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
    "anchoredPosition": [0, 30], "size": [300, 60]}]}]}]})";

class House : public ::testing::Test {
protected:
    void SetUp() override {
        ads = std::make_shared<HouseAds>("https://busgame.example/more", "https://busgame.example/rate");
        // The provider goes in through the config, so the engine has to be launched again. The
        // subscriptions follow it, so that they are made on the ads of the new engine.
        h.relaunch([this](EngineConfig& cfg) { cfg.ads = ads; });
        ASSERT_TRUE(h.load(kScene, 1));
        h.engine().ads().initializationSucceeded.subscribe([this] { ++ready; });
        h.engine().ads().rewardedVideoCompleted.subscribe([this] { ++watched; });
    }
    // The touch begins and ends before the frame runs, so a single frame sees the whole tap.
    void tap(vec2 at) {
        h.input().touch(TouchPhase::Began, at, 2);
        h.input().touch(TouchPhase::Ended, at, 2);
        h.frames(1);
    }
    vec2 closeButton() { return HouseAds::closeRect(h.engine().input().screenSize).center(); }
    // What the ads put on the screen: the list's UI less the scene's own two buttons.
    size_t uiRects() {
        RenderList list;
        h.engine().buildRenderList(list);
        return static_cast<size_t>(std::count_if(list.ui.begin(), list.ui.end(),
                                                 [](const UiRect& u) { return u.kind != UiRect::Kind::Button; }));
    }

    Harness h;
    std::shared_ptr<HouseAds> ads;
    int ready = 0, watched = 0;
};

TEST_F(House, NothingShowsBeforeInitialisationWhoseSuccessArrivesOnTheNextFrame) {
    ads->showBanner(0);
    ads->showInterstitial(1);
    EXPECT_FALSE(ads->bannerShown());
    EXPECT_EQ(ads->card(), HouseAds::Card::None);
    EXPECT_EQ(uiRects(), 0u);
    ads->initialize(true);
    EXPECT_EQ(ready, 0) << "never raised inside the call";
    h.frames(1);
    EXPECT_EQ(ready, 1);
    // Initialising again does not raise the event a second time; ready stays at 1.
    ads->initialize(true);
    h.frames(2);
    EXPECT_EQ(ready, 1);
    ads->showBanner(0);
    EXPECT_TRUE(ads->bannerShown());
    EXPECT_EQ(uiRects(), 2u);  // strip and its text
    EXPECT_TRUE(HouseAds::bannerRect(h.engine().input().screenSize).contains({640, 700}));
    EXPECT_TRUE(h.press("/Canvas/Bottom")) << "the strip lets the controls under it work";
    ads->hideBanner();
    EXPECT_EQ(uiRects(), 0u);
}

TEST_F(House, InterstitialIsModalAndClosesOnlyAfterThreeRealSeconds) {
    ads->initialize(false);
    h.frames(1);
    ads->showInterstitial(4);
    EXPECT_EQ(ads->cardPlacement(), 4);
    EXPECT_FALSE(h.press("/Canvas/Middle")) << "the card takes the touch";
    h.engine().setTimeScale(0);  // a frozen game: the card's time is real time
    h.seconds(2.8);
    EXPECT_FALSE(ads->closeShown());
    // A tap on the place of the button does nothing while the button is not shown.
    tap(closeButton());
    EXPECT_EQ(ads->card(), HouseAds::Card::Interstitial);
    // 2.8 and 0.3 seconds add up to 3.1, just past the limit of three, although the time scale is
    // 0.
    h.seconds(0.3);
    EXPECT_TRUE(ads->closeShown());
    ads->showRewardedVideo(0);  // one card at a time
    EXPECT_EQ(ads->card(), HouseAds::Card::Interstitial);
    tap(closeButton());
    EXPECT_EQ(ads->card(), HouseAds::Card::None);
    EXPECT_TRUE(h.press("/Canvas/Middle"));
    EXPECT_EQ(watched, 0);
}

TEST_F(House, RewardedCardPaysOnlyWhenWatchedThrough) {
    ads->initialize(true);
    h.frames(1);
    ads->showRewardedVideo(2);
    EXPECT_EQ(ads->secondsLeft(), 5);
    h.seconds(2.1);
    // After 2.1 of 5 seconds 2.9 are left, which is reported rounded up as 3.
    EXPECT_EQ(ads->secondsLeft(), 3);
    tap(closeButton());  // given up
    EXPECT_EQ(ads->card(), HouseAds::Card::None);
    // Waits longer than the full five seconds, so a countdown that went on after the card was
    // closed would be noticed.
    h.seconds(6);
    EXPECT_EQ(watched, 0);

    ads->showRewardedVideo(2);
    // The new card counts from the start again: 4.9 seconds pay nothing, and another 0.2 pass the
    // five-second mark.
    h.seconds(4.9);
    EXPECT_EQ(watched, 0);
    h.seconds(0.2);
    EXPECT_EQ(watched, 1);
    EXPECT_EQ(ads->secondsLeft(), 0);
    // Leaving the finished card open and then closing it must not pay a second time.
    h.seconds(3);
    tap(closeButton());
    h.frames(2);
    EXPECT_EQ(watched, 1);
    EXPECT_EQ(h.engine().ads().moreGamesUrl(), "https://busgame.example/more");
}

// An adapter whose SDK reports on a thread of its own.
class ThreadedAds : public HeadlessAds {
public:
    void reportFromAnotherThread() {
        // Joining makes sure the report has been handed over before the test looks. An event
        // raised on the worker itself would therefore already be in ranOn, and the check that it
        // is empty would fail.
        std::thread([this] { deliver(&AdService::rewardedVideoCompleted); }).join();
    }
};

TEST(AdDelivery, EventsFromAnotherThreadAreRaisedOnTheMainLoop) {
    Harness h;
    auto ads = std::make_shared<ThreadedAds>();
    // The ads must be the engine's own, since it is the engine's frame that raises the waiting
    // event.
    h.relaunch([ads](EngineConfig& cfg) { cfg.ads = ads; });
    ASSERT_TRUE(h.load(R"({"objects": []})", 1));
    std::vector<std::thread::id> ranOn;
    ads->rewardedVideoCompleted.subscribe([&] { ranOn.push_back(std::this_thread::get_id()); });
    ads->reportFromAnotherThread();
    EXPECT_TRUE(ranOn.empty());
    h.frames(1);
    // One report leads to exactly one call, and the thread id shows that it ran on the thread that
    // drives the frames.
    ASSERT_EQ(ranOn.size(), 1u);
    EXPECT_EQ(ranOn[0], std::this_thread::get_id());
}

}  // namespace
