/*
 * These tests drive a panel whose slots show icons picked at random, and follow it from refill to
 * tap. Each scene is built as JSON text with a chosen number of slots and icons, loaded into a
 * headless harness and stepped in seconds. What happened is read back from the slot sprites, the
 * "Update" lines in the log and the list of recorded URLs. A tap must agree with link_index, the
 * table that ties each slot to the icon it shows at that moment.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/media/Animator.h"
#include "platform/services/RecordingUrlOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "promotion/RandomIconsHandling.h"
#include "tests/support/GameStatics.h"
#include "tests/support/Harness.h"

namespace {

// A panel with `slots` slots and `icons` icons "i0".. linking to "https://i0.test/"...
std::string panel(int slots, int icons) {
    std::string s = R"({"objects": [{"name": "Panel", "components": [{"type": "RandomIconsHandling",
        "button_parent": "/Panel/Slots", "icon_info": [)";
    for (int i = 0; i < icons; ++i)
        s += (i ? "," : "") + std::string(R"({"icon": "i)") + std::to_string(i) + R"(", "link": "https://i)" +
             std::to_string(i) + R"(.test/"})";
    s += R"(]}], "children": [{"name": "Slots", "children": [)";
    // Side by side, as a panel shows them: a finger presses the one it is on.
    for (int i = 0; i < slots; ++i)
        s += (i ? "," : "") +
             std::string(R"({"name": "Slot", "components": [{"type": "Image", "anchoredPosition": [)") +
             std::to_string(i * 150 - 500) + R"(, 0]}, {"type": "Animator"}, {"type": "Button"}]})";
    return s + "]}]}]}";
}

class RandomIconsHandlingTest : public ::testing::Test {
protected:
    void SetUp() override { resetGameStatics(); }
    RandomIconsHandling& icons() { return h_.comp<RandomIconsHandling>("/Panel"); }
    std::string shownIn(int slot) { return h_.comp<Image>("/Panel/Slots/" + std::to_string(slot)).sprite.name; }
    // The count covers the whole log of the harness, so a test that loads a second scene has to
    // compare with a value taken just before.
    int updates() {
        int n = 0;
        for (auto& l : h_.logLines()) n += l == "Update";
        return n;
    }
    // A cast to a reference throws if the engine holds another kind of opener, so a wrong setup
    // cannot pass as an empty list.
    std::vector<std::string>& opened() { return dynamic_cast<RecordingUrlOpener&>(h_.engine().urls()).opened; }
    Harness h_;
};

}  // namespace

TEST_F(RandomIconsHandlingTest, EveryRefillShowsEachIconOnceAndComesEverySevenSeconds) {
    ASSERT_TRUE(h_.load(panel(3, 3), 1));
    // The slots are named by their index.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(h_.obj("/Panel/Slots").child(i)->name(), std::to_string(i));
    icons().StartUpdateIcon();
    std::set<std::vector<int>> orders;
    for (int round = 0; round < 30; ++round) {
        // The set drops duplicates: i0, i0, i2 would give two names and fail against the three
        // expected.
        std::set<std::string> shown{shownIn(0), shownIn(1), shownIn(2)};
        EXPECT_EQ(shown, (std::set<std::string>{"i0", "i1", "i2"})) << round;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shownIn(i), "i" + std::to_string(icons().link_index[i]));
            EXPECT_EQ(h_.comp<Animator>("/Panel/Slots/" + std::to_string(i)).currentClip(),
                      RandomIconsHandling::kSlotClip);
        }
        orders.insert(icons().link_index);
        // Starting fills the slots at once, so round 0 already sees one update, and round 2, after
        // 14 seconds, sees three.
        EXPECT_EQ(updates(), round + 1);
        h_.seconds(7);
    }
    // Three icons have six orders; if all are equally likely, 30 equal rounds in a row have a
    // chance of (1/6)^29.
    EXPECT_GT(orders.size(), 1u);  // the order changes between refills
    // The period is game time: nothing while the game stands still; and Stop ends the cycle.
    int before = updates();
    h_.engine().setTimeScale(0);
    h_.seconds(20);
    EXPECT_EQ(updates(), before);
    h_.engine().setTimeScale(1);
    icons().StopUpdateIcon();
    h_.seconds(20);
    EXPECT_EQ(updates(), before);
}

TEST_F(RandomIconsHandlingTest, ATapOpensTheIconShownNowAndNothingBeforeTheFirstFill) {
    ASSERT_TRUE(h_.load(panel(2, 5), 1));
    EXPECT_TRUE(h_.press("/Panel/Slots/1"));  // not filled yet
    EXPECT_TRUE(opened().empty());
    icons().StartUpdateIcon();
    for (int round = 0; round < 5; ++round) {
        // Read before the press and before the next seven seconds pass, since a refill changes
        // which icon the slot links to.
        int shownNow = icons().link_index[1];
        EXPECT_TRUE(h_.press("/Panel/Slots/1"));
        ASSERT_EQ(opened().size(), static_cast<size_t>(round + 1));
        EXPECT_EQ(opened().back(), "https://i" + std::to_string(shownNow) + ".test/");
        h_.seconds(7);
    }
    icons().GameLinks(7);  // no such slot
    icons().GameLinks(-1);
    EXPECT_EQ(opened().size(), 5u);
}

TEST_F(RandomIconsHandlingTest, FewerIconsThanSlotsFillWhatTheyCanAndHideTheRest) {
    ASSERT_TRUE(h_.load(panel(4, 2), 1));
    icons().StartUpdateIcon();  // would never end if a distinct third icon were sought
    EXPECT_EQ((std::set<std::string>{shownIn(0), shownIn(1)}), (std::set<std::string>{"i0", "i1"}));
    EXPECT_TRUE(h_.obj("/Panel/Slots/1").activeSelf());
    EXPECT_FALSE(h_.obj("/Panel/Slots/2").activeSelf());
    EXPECT_FALSE(h_.obj("/Panel/Slots/3").activeSelf());
    // Slots 0 and 1 use up both icons, so slot 3 holds -1, and asking for an unused icon gives -1
    // as well.
    EXPECT_EQ(icons().link_index[3], -1);
    EXPECT_EQ(icons().DuplicationCheck(3), -1);
    h_.seconds(7);
    EXPECT_EQ(updates(), 2);
    // An empty list: starting does nothing.
    ASSERT_TRUE(h_.load(panel(2, 0), 1));
    // The first half of the test left two "Update" lines in the log, so the check is for no
    // growth, not for zero.
    int before = updates();
    icons().StartUpdateIcon();
    h_.seconds(8);
    EXPECT_EQ(updates(), before);
    EXPECT_TRUE(h_.press("/Panel/Slots/0"));
    EXPECT_TRUE(opened().empty());
}
