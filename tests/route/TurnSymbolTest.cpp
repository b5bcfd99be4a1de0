#include <gtest/gtest.h>

#include "route/TurnSymbol.h"
#include "tests/route/RouteScene.h"

using namespace route_scene;

namespace {

std::string hintLayer() {
    // All three layers start hidden, so a visible one was shown by a hint.
    return sceneText(
        Json::array({object("Hints", {{"components", Json::array({{{"type", "TurnSymbol"},
                                                                   {"turn_images", {"/Hints/Left", "/Hints/Right"}},
                                                                   {"slow_down_warning", "/Hints/SlowDown"}}})},
                                      {"children", {hidden("Left"), hidden("Right"), hidden("SlowDown")}}})}));
}

class TurnSymbolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.load(hintLayer()));
        h.frames(1);
    }
    TurnSymbol& ts() { return h.comp<TurnSymbol>("/Hints"); }
    bool shown(const char* name) { return h.obj(std::string("/Hints/") + name).activeSelf(); }
    // Frame times (from now) at which the arrow's visibility changed, over `seconds`.
    // `timers`: flip timers that may be pending at once (one left from a hint before runs out).
    std::vector<float> changes(const char* arrow, double seconds, size_t timers = 1) {
        std::vector<float> at;
        bool last = shown(arrow);
        const int n = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 1; i <= n; ++i) {
            h.frames(1);
            EXPECT_EQ(shown(arrow), shown("SlowDown")) << "warning out of step at frame " << i;
            EXPECT_LE(ts().routineCount(), timers);
            if (shown(arrow) != last) at.push_back(i / 60.f);
            last = shown(arrow);
        }
        return at;
    }
    Harness h;
};

TEST_F(TurnSymbolTest, HintBlinksThreeTenthsOnThreeTenthsOff) {
    ts().symbolHandling(true, 0);
    EXPECT_TRUE(shown("Left"));
    EXPECT_TRUE(shown("SlowDown"));
    EXPECT_TRUE(ts().symbol_active);
    // Shown from the first frame for a whole phase; then each phase lasts 0.3 s, applied on the
    // frame after its timer ends.
    const std::vector<float> at = changes("Left", 1.4);
    ASSERT_EQ(at.size(), 4u);
    EXPECT_GE(at[0], 0.3f - 1e-4f);
    EXPECT_LE(at[0], 0.3f + 2 / 60.f + 1e-4f);
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 0.3f - 1e-4f) << i;
        EXPECT_LE(at[i] - at[i - 1], 0.3f + 2 / 60.f + 1e-4f) << i;
    }
    EXPECT_TRUE(shown("Left"));  // the fourth change showed it again
    EXPECT_FALSE(shown("Right"));

    ts().symbolHandling(false, 0);
    EXPECT_FALSE(shown("Left"));
    EXPECT_FALSE(shown("SlowDown"));
    EXPECT_TRUE(changes("Left", 1).empty());  // the flip timer runs on, the layer stays
}

TEST_F(TurnSymbolTest, RightHintLeavesTheLeftArrowAsItWas) {
    ts().symbolHandling(true, 0);
    ts().symbolHandling(true, 1);
    EXPECT_EQ(ts().index, 1);
    EXPECT_TRUE(shown("Left"));
    EXPECT_TRUE(shown("Right"));
    EXPECT_EQ(changes("Right", 0.7).size(), 2u);
    EXPECT_TRUE(shown("Left"));
    ts().symbolHandling(false, 1);
    EXPECT_FALSE(shown("Right"));
    EXPECT_FALSE(shown("SlowDown"));
    EXPECT_TRUE(shown("Left"));
}

// Every hint is up from the frame the bus enters its zone, whatever phase the last one left.
TEST_F(TurnSymbolTest, NextHintStartsShownWhateverPhaseWasLeftBehind) {
    ts().symbolHandling(true, 0);
    h.seconds(0.2);
    ts().symbolHandling(false, 0);  // a flip is still pending
    ts().symbolHandling(true, 1);
    EXPECT_TRUE(shown("Right"));
    const std::vector<float> at = changes("Right", 0.35, 2);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_GE(at[0], 0.3f - 1e-4f) << "a whole phase shown, the old flip ignored";
    EXPECT_FALSE(shown("Right"));
}

TEST_F(TurnSymbolTest, BlinkStandsStillWhilePaused) {
    ts().symbolHandling(true, 0);
    h.frames(1);
    h.engine().setTimeScale(0);
    // Frames still run at time scale 0, but the flip timer counts scaled time and does not
    // advance.
    EXPECT_TRUE(changes("Left", 1).empty());
    h.engine().setTimeScale(1);
    EXPECT_EQ(changes("Left", 0.35).size(), 1u);
}

TEST_F(TurnSymbolTest, UnknownArrowIsReported) {
    // The list has entries 0 and 1, so 2 is the first index past its end.
    ts().symbolHandling(true, 2);
    EXPECT_TRUE(h.engine().log().contains("no turn_images entry 2"));
    h.seconds(1);
    EXPECT_FALSE(shown("Left"));
    EXPECT_FALSE(shown("Right"));
}

}  // namespace
