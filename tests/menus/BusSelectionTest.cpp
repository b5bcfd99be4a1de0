// The garage on its shipped scene: browsing, buying, upgrading, bars, the rewarded cash.
#include <gtest/gtest.h>

#include "support/GameStatics.h"

#include <climits>
#include <string>

#include "menus/BusSelection.h"
#include "platform/core/Scene.h"
#include "platform/media/AudioSource.h"
#include "platform/services/HeadlessAds.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "promotion/PluginsInitialization.h"
#include "tests/support/Harness.h"

namespace {

// Drives the garage scene through button presses and direct calls on its component, then reads the
// result back from the store, the interface objects and the ad service. Each test starts from
// reset game statics and a harness of its own. What must be in place when the garage opens, such
// as owned buses or the sound setting, is stored before load(). Button presses cover the player's
// route, while direct calls reach cases where the button is hidden or the input is out of range.
class Garage : public ::testing::Test {
protected:
    // The statics outlive a test's harness, so they are reset on both sides: a plugin flag or
    // reward request left by one test would change what the next one sees.
    void SetUp() override { resetGameStatics(); }
    void TearDown() override { resetGameStatics(); }

    // The frame after loading lets the garage set itself up and also moves the bars one step. A
    // failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // as well.
    void load() {
        ASSERT_TRUE(h.loadBuild(2));
        h.frames(1);
    }
    // Looked up on each call, so it finds the current component after a test loads the garage a
    // second time.
    BusSelection& g() { return h.comp<BusSelection>("/EventHandling"); }
    bool shown(const std::string& path) { return h.obj(path).activeInHierarchy(); }
    ProgressStore& store() { return h.engine().store(); }
    // The cast is unchecked and relies on the harness's engine running with the headless ads.
    HeadlessAds& ads() { return static_cast<HeadlessAds&>(h.engine().ads()); }
    // Shows bus `i` the way the player gets there: the arrows.
    void browseTo(int i) {
        while (g().bus_select != i) ASSERT_TRUE(h.press("/Canvas/NextBus"));
    }
    Harness h;
};

// `index` is the argument given to BusChange, not a bus: 0 steps forward, 1 steps back and any
// other value stays put.
struct ChangeCase {
    int from, index, to;
};

TEST_F(Garage, ArrowsWrapRoundAndShowThePrice) {
    // The first two cases wrap: 4 forward gives 0, and 0 back gives 4. The last passes an unknown
    // direction, 7, and must stay on bus 2.
    const ChangeCase cases[] = {{4, 0, 0}, {0, 1, 4}, {2, 0, 3}, {2, 1, 1}, {2, 7, 2}};
    ASSERT_NO_FATAL_FAILURE(load());
    for (const auto& c : cases) {
        // Set directly, without BusSelect, so the display still shows the previous case's bus
        // until BusChange refreshes it. Even the case that stays put must redraw.
        g().bus_select = c.from;
        g().BusChange(c.index);
        EXPECT_EQ(g().bus_select, c.to) << c.from << " by " << c.index;
        // An owned bus says so instead of a price.
        EXPECT_EQ(h.comp<Text>("/Canvas/Price").text,
                  c.to == 0 ? "Owned" : "Price: $" + std::to_string(g().busPrice[static_cast<size_t>(c.to)]));
        EXPECT_EQ(h.comp<Image>("/Canvas/BusImage").sprite.name, "bus_" + std::to_string(c.to));
        // Only an owned bus (here bus 0) offers "Next" and the upgrade.
        EXPECT_EQ(shown("/Canvas/Next"), c.to == 0);
        EXPECT_EQ(shown("/Canvas/Upgrade"), c.to == 0);
        EXPECT_EQ(shown("/Canvas/Buy"), c.to != 0);
    }
    // One click for each call, the unknown direction included.
    const size_t clicks = h.comp<AudioSource>("/Main Camera").oneShotCount("button_press");
    EXPECT_EQ(clicks, std::size(cases));
}

TEST_F(Garage, BusSelectOutsideTheFiveIsIgnoredWithAnErrorLine) {
    ASSERT_NO_FATAL_FAILURE(load());
    // A marker text, so the price checked after BusSelect(3) can only have been written by that
    // call.
    h.comp<Text>("/Canvas/Price").text = "unchanged";
    for (int bad : {-1, 5, INT_MIN}) {
        g().BusSelect(bad);
        EXPECT_EQ(g().bus_select, 0);
    }
    // One error line for each of the three refused values.
    EXPECT_EQ(h.errorLines().size(), 3u);
    g().BusSelect(3);
    EXPECT_EQ(g().bus_select, 3);
    // The price shown is the bus's on show, however it came on show.
    EXPECT_EQ(h.comp<Text>("/Canvas/Price").text, "Price: $8000");
    EXPECT_TRUE(shown("/Canvas/Buy"));
    EXPECT_EQ(h.comp<AudioSource>("/Main Camera").oneShotCount("button_press"), 0u) << "no click";
}

TEST_F(Garage, AuthoredStartingBusOutsideTheFiveStartsOnBusZero) {
    // The scene holds nothing but the component, so this also shows that it starts without its
    // canvas: the bad starting bus is the one error reported.
    ASSERT_TRUE(h.load(R"({"objects": [
        {"name": "EventHandling", "components": [{"type": "BusSelection", "bus_select": 9}]}]})",
                       2));
    h.frames(2);
    EXPECT_EQ(g().bus_select, 0);
    ASSERT_EQ(h.errorLines().size(), 1u);
    EXPECT_NE(h.errorLines()[0].find("starting bus 9"), std::string::npos);
}

TEST_F(Garage, BuyingAtExactlyThePriceLeavesNothingAndAnOwnedBusIsNotSoldTwice) {
    store().setInt("Cash", 5000);
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_NO_FATAL_FAILURE(browseTo(2));
    ASSERT_TRUE(h.press("/Canvas/Buy"));
    EXPECT_EQ(store().getString("Bus2"), "Purchased");
    EXPECT_EQ(store().getInt("Cash"), 0);
    EXPECT_EQ(h.comp<Text>("/Canvas/Cash").text, "Cash: $0");
    EXPECT_EQ(h.comp<Text>("/Canvas/Price").text, "Owned");
    EXPECT_FALSE(shown("/Canvas/Slots/Slot2/Lock"));
    EXPECT_TRUE(shown("/Canvas/Slots/Slot3/Lock")) << "each padlock is its own bus's";

    // Enough cash for another purchase, so only ownership can be the reason for refusing. The
    // calls go straight to buyBus because an owned bus hides the Buy button.
    store().setInt("Cash", 9000);
    g().buyBus();
    EXPECT_EQ(store().getInt("Cash"), 9000) << "bus 2 is already owned";
    g().BusSelect(0);
    g().buyBus();
    EXPECT_EQ(store().getInt("Cash"), 9000) << "bus 0 is free and owned";
}

TEST_F(Garage, UpgradeOnlyForAnOwnedBusAndOnlyOnce) {
    store().setInt("Cash", 100000);
    ASSERT_NO_FATAL_FAILURE(load());
    g().BusSelect(3);  // not owned
    // Called directly, since the Upgrade button is hidden for a bus that is not owned.
    g().upgradeBus();
    EXPECT_EQ(store().getString("BusUpgrade3"), "");
    EXPECT_EQ(store().getInt("Cash"), 100000);

    g().BusSelect(0);
    ASSERT_TRUE(h.press("/Canvas/Upgrade"));
    ASSERT_TRUE(h.press("/Canvas/UpgradePanel/Buy"));
    // The second press must not charge again: with a price of 1000, the cash ends at 99000, not
    // 98000.
    ASSERT_TRUE(h.press("/Canvas/UpgradePanel/Buy"));
    EXPECT_EQ(store().getString("BusUpgrade0"), "Upgraded");
    EXPECT_EQ(store().getInt("Cash"), 100000 - g().upgradePrice[0]);
    EXPECT_TRUE(shown("/Canvas/UpgradePanel")) << "the panel stays open until closed";
    EXPECT_EQ(h.comp<Image>("/Canvas/BusImage").sprite.name, "bus_0_upgraded");
    EXPECT_TRUE(g().isUpgraded(0));
    EXPECT_FALSE(g().isUpgraded(4)) << "never written: can still be upgraded";
}

TEST_F(Garage, NotEnoughCashForTheUpgradeChangesNothing) {
    store().setInt("Cash", 999);  // bus 0's upgrade costs 1000
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_TRUE(h.press("/Canvas/Upgrade"));
    EXPECT_EQ(h.comp<Text>("/Canvas/UpgradePanel/Price").text, "Upgrade price: $1000");
    EXPECT_EQ(h.comp<Text>("/Canvas/UpgradePanel/Cash").text, "Cash: $999");
    ASSERT_TRUE(h.press("/Canvas/UpgradePanel/Buy"));
    EXPECT_EQ(store().getInt("Cash"), 999);
    // Refused, and the panel says why.
    EXPECT_EQ(h.comp<Text>("/Canvas/UpgradePanel/Message").text,
              "Not enough cash: the upgrade costs $1000, you have $999.");
    EXPECT_EQ(store().getString("BusUpgrade0"), "");
    // The bus is still not upgraded, so the offer stays.
    EXPECT_TRUE(shown("/Canvas/Upgrade"));
}

TEST_F(Garage, BarsEaseATenthOfTheWayEachFrameWithTheUpgradeBonus) {
    // Stored before loading, because the first easing step already happens inside load() and must
    // aim at the raised targets.
    store().setString("BusUpgrade0", "Upgraded");
    ASSERT_NO_FATAL_FAILURE(load());  // one frame of easing from 0
    const BusSpecifications s = g().specifications[0];
    // The upgrade adds 0.2 to three of the bars; weight gets no bonus.
    const float targets[4] = {s.topSpeed + 0.2f, s.acceleration + 0.2f, s.handling + 0.2f, s.weight};
    const char* bars[4] = {"TopSpeed", "Acceleration", "Handling", "Weight"};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(h.comp<Image>(std::string("/Canvas/Bars/") + bars[i]).fillAmount, targets[i] * 0.1f, 1e-5f)
            << bars[i];
    // Each frame covers a tenth of what is left: 0.1 after the first, then 0.1 + 0.9 * 0.1 = 0.19
    // of the target.
    h.frames(1);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(h.comp<Image>(std::string("/Canvas/Bars/") + bars[i]).fillAmount, targets[i] * 0.19f, 1e-5f)
            << bars[i];
    // Bus 1, not upgraded: no bonus.
    g().BusSelect(1);
    // The bars ease on from bus 0's values. After 200 frames the remaining gap is 0.9^200 of the
    // first, far below the tolerance.
    h.frames(200);
    EXPECT_NEAR(h.comp<Image>("/Canvas/Bars/TopSpeed").fillAmount, g().specifications[1].topSpeed, 1e-4f);
}

TEST_F(Garage, RewardedCashOnlyForThisGaragesOwnRequest) {
    ASSERT_NO_FATAL_FAILURE(load());
    // The SDK is not up: nothing is shown, and a stray completion pays nothing.
    ASSERT_TRUE(h.press("/Canvas/FreeCash"));
    EXPECT_EQ(ads().count("showRewardedVideo"), 0u);
    EXPECT_EQ(ads().count("loadRewardedVideo"), 0u);
    ads().completeRewardedVideo();
    EXPECT_EQ(store().getInt("Cash"), 0);

    // Set by hand in place of the SDK's start; from here the button really requests a video.
    PluginsInitialization::isPluginInitialized = true;
    ASSERT_TRUE(h.press("/Canvas/FreeCash"));
    // A new request leaves the reward flag down until its video completes.
    EXPECT_FALSE(PluginsInitialization::isRewarded);
    ads().completeRewardedVideo();
    EXPECT_TRUE(PluginsInitialization::isRewarded);
    EXPECT_EQ(store().getInt("Cash"), 500);
    ads().completeRewardedVideo();  // the same video reported twice pays once
    EXPECT_EQ(store().getInt("Cash"), 500);

    // Another screen asked for a video after the garage did: its completion is not the garage's.
    ASSERT_TRUE(h.press("/Canvas/FreeCash"));
    // A newer request replaces the garage's, so the completion that follows no longer matches it
    // and the cash stays at 500.
    PluginsInitialization::newRewardRequest();
    ads().completeRewardedVideo();
    EXPECT_EQ(store().getInt("Cash"), 500);
}

TEST_F(Garage, CashSaturatesAtTheTop) {
    // The 500 reward would pass the top by 400, so the sum must stop at INT32_MAX instead of
    // overflowing.
    store().setInt("Cash", INT32_MAX - 100);
    PluginsInitialization::isPluginInitialized = true;
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_TRUE(h.press("/Canvas/FreeCash"));
    ads().completeRewardedVideo();
    EXPECT_EQ(store().getInt("Cash"), INT32_MAX);
    EXPECT_EQ(h.comp<Text>("/Canvas/Cash").text, "Cash: $" + std::to_string(INT32_MAX));
}

TEST_F(Garage, NextStoresTheBusOnShowAndBackLeavesItAlone) {
    // Bus 3 has to be owned for its padlock to be gone and for Next to be offered on it later.
    store().setString("Bus3", "Purchased");
    store().setInt("Bus", 4);
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_EQ(g().bus_select, 0) << "the garage opens on its authored bus, not the stored one";
    EXPECT_FALSE(shown("/Canvas/Slots/Slot3/Lock"));
    ASSERT_TRUE(h.press("/Canvas/Back"));
    EXPECT_EQ(h.engine().scenes().currentIndex(), 1);
    EXPECT_EQ(store().getInt("Bus"), 4);

    // Back left for scene 1, so the garage is loaded afresh and browsing starts from bus 0 again.
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_NO_FATAL_FAILURE(browseTo(3));
    ASSERT_TRUE(h.press("/Canvas/Next"));
    EXPECT_EQ(store().getInt("Bus"), 3);
    EXPECT_EQ(h.engine().scenes().currentIndex(), 3);
}

TEST_F(Garage, EscapeClosesTheUpgradePanelThenGoesBack) {
    // The key is released and a frame run, so that the next call counts as a new press; one press
    // must undo one step only.
    auto escape = [&] {
        h.input().keyDown(Key::Escape);
        h.frames(1);
        h.input().keyUp(Key::Escape);
        h.frames(1);
    };
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_TRUE(h.press("/Canvas/Upgrade"));
    ASSERT_TRUE(shown("/Canvas/UpgradePanel"));
    escape();
    EXPECT_FALSE(shown("/Canvas/UpgradePanel"));
    EXPECT_EQ(h.engine().scenes().currentIndex(), 2) << "only the panel closes";
    escape();
    EXPECT_EQ(h.engine().scenes().currentIndex(), 1);
}

TEST_F(Garage, StoredSoundOffMutesTheGarage) {
    // The stored value is inverted: 1 means the sound is off.
    store().setInt("Sound", 1);
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_TRUE(h.comp<AudioSource>("/Main Camera").mute);
}

}  // namespace
