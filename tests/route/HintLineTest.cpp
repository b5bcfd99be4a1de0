/*
 * Checks which one of several raised hint lines reaches the screen. The fixture loads a HintLine
 * with four lines, one of which belongs to a TurnSymbol that blinks it; the tests raise and lower
 * lines by activating their objects, run frames, and compare drawn() with the expected texts. A
 * raised line can be active and still not drawn, so the tests keep the two apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Text.h"
#include "route/HintLine.h"
#include "route/TurnSymbol.h"
#include "tests/route/RouteScene.h"

using namespace route_scene;

namespace {

// Three hint lines, and the turn hint whose warning blinks as the third.
Json line(const std::string& name, const std::string& text) {
    return hidden(name, {{"components", Json::array({{{"type", "Text"}, {"text", text}}})}});
}

class HintLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetStatics();
        // The order of "lines" matters: it decides between lines raised in the same frame, and B
        // comes after A.
        Json objects = Json::array(
            {object("Hints",
                    {{"components", Json::array({{{"type", "HintLine"},
                                                  {"lines", {"/Hints/A", "/Hints/B", "/Turn/SlowDown", "/Hints/Empty"}}}})},
                     {"children", {line("A", "first"), line("B", "second"), line("Empty", "")}}}),
             object("Turn", {{"components", Json::array({{{"type", "TurnSymbol"},
                                                          {"turn_images", {"/Turn/Left", "/Turn/Right"}},
                                                          {"slow_down_warning", "/Turn/SlowDown"}}})},
                             {"children", {hidden("Left"), hidden("Right"), line("SlowDown", "Slow down for the turn")}}})});
        ASSERT_TRUE(h.load(sceneText(objects)));
        h.frames(1);
        ASSERT_TRUE(h.errorLines().empty()) << h.errorLines().front();
    }
    // HintLine reacts while frames run, so the change is followed by one frame before anything is
    // read.
    void show(const std::string& path, bool on) {
        h.obj(path).setActive(on);
        h.frames(1);
    }
    // The texts drawn now.
    std::vector<std::string> drawn() {
        // Looks at the object, the Text's enabled flag and its content, because an active object
        // alone does not mean that the line is on screen.
        std::vector<std::string> out;
        for (auto& l : h.comp<HintLine>("/Hints").lines) {
            const Text* t = l->getComponent<Text>();
            if (l->activeInHierarchy() && t->enabled() && !t->text.empty()) out.push_back(t->text);
        }
        return out;
    }
    using Lines = std::vector<std::string>;
    Harness h;
};

TEST_F(HintLineTest, TheLineRaisedLastIsTheOneDrawnAndTheOlderComesBack) {
    EXPECT_EQ(drawn(), Lines{});
    show("/Hints/A", true);
    EXPECT_EQ(drawn(), Lines{"first"});
    show("/Hints/B", true);
    EXPECT_EQ(drawn(), Lines{"second"});
    EXPECT_TRUE(h.obj("/Hints/A").activeSelf()) << "still up for the script that raised it";
    show("/Hints/Empty", true);
    EXPECT_EQ(drawn(), Lines{"second"}) << "a line without text is not up";
    show("/Hints/B", false);
    EXPECT_EQ(drawn(), Lines{}) << "as if in a blink, at first";
    // A line that goes dark keeps its hold on the screen for this long, in case it is only
    // blinking; the older line returns after that.
    h.seconds(HintLine::kBlinkSeconds);
    EXPECT_EQ(drawn(), Lines{"first"});
    // Raised in the same frame: the later in the list.
    h.obj("/Hints/A").setActive(false);
    h.frames(1);
    // Longer than the hold, so nothing is up and B's earlier turn cannot influence the next
    // choice.
    h.seconds(1);
    // B is raised before A on purpose: B still wins, so the place in the list decides and not the
    // order of these calls.
    h.obj("/Hints/B").setActive(true);
    h.obj("/Hints/A").setActive(true);
    h.frames(1);
    EXPECT_EQ(drawn(), Lines{"second"});
}

TEST_F(HintLineTest, ABlinkingTurnWarningNamesItsSideAndHoldsTheScreenInItsDarkHalf) {
    show("/Hints/A", true);
    auto& turn = h.comp<TurnSymbol>("/Turn");
    turn.symbolHandling(true, 1);
    h.frames(1);
    EXPECT_EQ(h.comp<Text>("/Turn/SlowDown").text, "Slow down and steer right for the turn");
    bool sawWarning = false;
    for (int i = 0; i < 120; ++i) {  // two seconds of blinking
        h.frames(1);
        const Lines d = drawn();
        // During the dark half the screen must be empty, so a frame may hold the warning or
        // nothing.
        EXPECT_NE(d, Lines{"first"}) << "the older line shows in a blink's gap, frame " << i;
        EXPECT_LE(d.size(), 1u);
        sawWarning = sawWarning || d == Lines{"Slow down and steer right for the turn"};
    }
    // Without this the loop would also pass if the warning had never been drawn.
    EXPECT_TRUE(sawWarning);
    turn.symbolHandling(false, 1);
    h.seconds(HintLine::kBlinkSeconds + 0.1);
    EXPECT_EQ(drawn(), Lines{"first"});
    // No frame runs before the text is read, so symbolHandling has to write it during the call.
    // Side 0 is left and side 1 is right.
    turn.symbolHandling(true, 0);
    EXPECT_EQ(h.comp<Text>("/Turn/SlowDown").text, "Slow down and steer left for the turn");
}

}  // namespace
