/*
 * Checks how a finished run is rated, stored and shown. The first tests call the rating rule and
 * the record functions directly on plain numbers and a store. The last ones go through a loaded
 * scene, where putting up the complete panel rates the run and writes the records. Their fixture
 * describes that scene as JSON, so scene edits have to come before load().
 */
#include "level/LevelRating.h"

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/level/LevelScene.h"

namespace {

// Rows sit on both sides of each limit: 24.9 of 100 gives one star, 25 gives two; 48 of 120 is
// exactly 40% and gives three, 47.9 gives two. Reverses take away just the third star, so 90 of
// 100 after three of them is still two. A total of 0 has no share to work out and gives one.
struct StarRow {
    float left, total;
    int reverses;
    int stars;
};
// One star for completing; two from a quarter of the time left; three from 40% left, and only
// with every bay taken the first time.
const StarRow kStars[] = {
    {0.1f, 100, 0, 1},  {24.9f, 100, 0, 1}, {25, 100, 0, 2},   {39.9f, 100, 0, 2}, {40, 100, 0, 3},
    {90, 100, 0, 3},    {40, 100, 1, 2},    {90, 100, 3, 2},   {24, 100, 2, 1},    {30, 120, 0, 2},
    {48, 120, 0, 3},    {47.9f, 120, 0, 2}, {100, 100, 0, 3},  {0, 100, 0, 1},     {50, 0, 0, 1},
};

TEST(Stars, TimeLeftAndReversesGiveTheStars) {
    for (const StarRow& r : kStars)
        EXPECT_EQ(LevelRating::rate(r.left, r.total, r.reverses), r.stars)
            << r.left << " of " << r.total << " left, " << r.reverses << " reverses";
}

// Whatever else a key holds reads as no record, and a real run then replaces it.
TEST(Stars, StoredRecordsThatAreNotRecordsReadAsNone) {
    Harness h;
    ProgressStore& store = h.engine().store();
    struct Row {
        const char* what;
        int level;
        std::function<void(int)> put;
    };
    auto ints = [&](int time, int stars) {
        // Time and stars are copied, since the arguments are gone once ints returns; the store
        // outlives the rows and is held by reference.
        return [&store, time, stars](int g) {
            store.setInt(LevelRating::bestTimeKey(g), time);
            store.setInt(LevelRating::starsKey(g), stars);
        };
    };
    // Each row has its own level, so what one plants or keeps can't affect the next. The lowest
    // int is written as a subtraction because 2147483648 alone doesn't fit an int.
    const Row rows[] = {
        {"absent", 0, [](int) {}},
        {"text", 1, [&](int g) { store.setString("BestTime" + std::to_string(g), "fast"), store.setString("Stars" + std::to_string(g), "***"); }},
        {"negative", 2, ints(-5000, -2)},
        {"zero", 3, ints(0, 0)},
        {"out of range", 4, ints(-2147483647 - 1, 7)},
    };
    for (const Row& r : rows) {
        r.put(r.level);
        const LevelRating::Best none = LevelRating::best(store, r.level);
        EXPECT_EQ(none.millis, 0) << r.what;
        EXPECT_EQ(none.stars, 0) << r.what;
        EXPECT_TRUE(LevelRating::keep(store, r.level, 61000, 1)) << r.what << ": any time beats none";
        const LevelRating::Best kept = LevelRating::best(store, r.level);
        EXPECT_EQ(kept.millis, 61000) << r.what;
        EXPECT_EQ(kept.stars, 1) << r.what;
        EXPECT_EQ(LevelRating::best(store, r.level + 10).millis, 0) << "the other group's twin has its own keys";
    }
}

// The records survive a restart of the game and only ever get better.
TEST(Stars, BestTimeIsKeptAcrossLaunchesAndOnlyLowered) {
    Harness h;
    EXPECT_TRUE(LevelRating::keep(h.engine().store(), 12, 80500, 2));
    h.relaunch();
    // Fetched again after each relaunch so that it belongs to the engine now running; a pointer,
    // as a reference couldn't be pointed elsewhere.
    ProgressStore* store = &h.engine().store();
    EXPECT_EQ(store->getInt("BestTime12"), 80500);
    EXPECT_EQ(store->getInt("Stars12"), 2);
    EXPECT_FALSE(LevelRating::keep(*store, 12, 90000, 3)) << "slower is no new best time";
    EXPECT_EQ(store->getInt("BestTime12"), 80500);
    EXPECT_EQ(store->getInt("Stars12"), 3) << "more stars are kept even on a slower run";
    EXPECT_FALSE(LevelRating::keep(*store, 12, 80500, 1)) << "a tie is not beaten";
    EXPECT_TRUE(LevelRating::keep(*store, 12, 70250, 1));
    h.relaunch();
    store = &h.engine().store();
    EXPECT_EQ(store->getInt("BestTime12"), 70250);
    EXPECT_EQ(store->getInt("Stars12"), 3) << "fewer stars never replace more";
}

// The complete panel in play: stars lit, the records line, "New best" only when beaten; the
// cash is the same whatever the stars.
class Rating : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        fields("EventHandling", "TimeSystem")["time"] = 100;
        nlohmann::json& complete = child(child(child(root("Canvas"), "Dialogues"), "Complete"), "")["children"];
        for (const char* name : {"Star1", "Star2", "Star3"})
            complete.push_back({{"name", name}, {"components", {{{"type", "Image"}, {"sprite", "off"}}}}});
        complete.push_back({{"name", "Best"}, {"components", {{{"type", "Text"}}}}});
        complete.push_back({{"name", "NewBest"}, {"active", false}});
        // The component is given its parts by path, so these names have to match the objects added
        // above.
        root("EventHandling")["components"].push_back(nlohmann::json::parse(R"({ "type": "LevelRating",
            "stars": ["/Canvas/Dialogues/Complete/Star1:Image", "/Canvas/Dialogues/Complete/Star2:Image",
              "/Canvas/Dialogues/Complete/Star3:Image"], "star_on": "on", "star_off": "off",
            "best_time": "/Canvas/Dialogues/Complete/Best:Text", "new_best": "/Canvas/Dialogues/Complete/NewBest" })"));
    }
    // Returns a reference into the scene, so callers edit it in place; a wrong name throws, as
    // there is nothing to refer to.
    nlohmann::json& root(const std::string& name) {
        for (auto& o : scene["objects"])
            if (o["name"] == name) return o;
        throw std::runtime_error("no root object " + name);
    }
    // The named child, or the object itself for an empty name.
    static nlohmann::json& child(nlohmann::json& o, const std::string& name) {
        if (name.empty()) return o;
        for (auto& c : o["children"])
            if (c["name"] == name) return c;
        throw std::runtime_error("no child " + name);
    }
    // Reads the three sprites as one string, so the first two stars lit give "**-".
    std::string lit() {
        std::string s;
        for (const char* n : {"Star1", "Star2", "Star3"})
            s += h.comp<Image>(std::string("/Canvas/Dialogues/Complete/") + n).sprite.name == "on" ? '*' : '-';
        return s;
    }
    LevelRating& rating() { return h.comp<LevelRating>("/EventHandling"); }
};

TEST_F(Rating, CompletePanelShowsStarsAndRecords) {
    LevelSelection::mode = 10;  // global level 11
    load();
    // With 100 s on the clock, 30 used leaves 70% and no reverse: three stars.
    h.seconds(30);
    gm().ActivePanel(1);
    EXPECT_EQ(lit(), "***");
    EXPECT_TRUE(shown("/Canvas/Dialogues/Complete/NewBest"));
    EXPECT_EQ(store().getInt("Stars11"), 3);
    const int millis = store().getInt("BestTime11");
    // The 30 s are made up of whole frames, so the stored time gets 40 ms of slack. The text below
    // is built from that stored value, not from 30000.
    EXPECT_NEAR(millis, 30000, 40);
    EXPECT_EQ(h.comp<Text>("/Canvas/Dialogues/Complete/Best").text,
              "Best time " + TimeSystem::formatTime(millis / 1000.f) + "    Most stars 3 of 3");
    EXPECT_EQ(store().getInt("Cash"), GameManager::kLevelReward);
    EXPECT_EQ(store().getInt("Stars1"), 0) << "the first group's twin is untouched";
}

TEST_F(Rating, ReversingCostsTheThirdStarAndASlowerRunIsNoNewBest) {
    // Five seconds is a best that this run of over seven can't beat, while one star is a record it
    // can.
    store().setInt("BestTime1", 5000);
    store().setInt("Stars1", 1);
    load();
    const std::string speed = "/Canvas/Controls/Driving/Speed", gear = "/Canvas/Controls/Driving/Gear";
    // Backed up twice with the lever: each start backwards counts once, however long it lasts;
    // the lever pulled and put back with the bus standing counts nothing.
    ASSERT_TRUE(h.drag(gear, 0.f) && h.release(gear));
    ASSERT_TRUE(h.drag(gear, 1.f) && h.release(gear));
    EXPECT_EQ(vc().gear_value, 1);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(h.drag(gear, 0.f) && h.release(gear));
        ASSERT_EQ(vc().gear_value, -1);
        ASSERT_TRUE(h.drag(speed, 0.25f));
        h.seconds(0.5);
        // Throttle to 0 and three frames give the bus time to stop before the lever moves.
        ASSERT_TRUE(h.drag(speed, 0.f));
        h.frames(3);
        ASSERT_TRUE(h.drag(gear, 1.f) && h.release(gear));
        // Driving forward in between makes the next reverse a new start, so two rounds count as
        // two.
        ASSERT_TRUE(h.drag(speed, 0.25f));
        h.seconds(0.5);
        ASSERT_TRUE(h.drag(speed, 0.f));
        h.frames(3);
    }
    h.seconds(5);
    EXPECT_EQ(rating().reverses, 2);
    gm().ActivePanel(1);
    EXPECT_EQ(rating().earned, 2) << "90% of the time left, but not every bay first time";
    EXPECT_EQ(lit(), "**-");
    EXPECT_FALSE(shown("/Canvas/Dialogues/Complete/NewBest"));
    EXPECT_EQ(store().getInt("BestTime1"), 5000);
    // Stars rise from 1 to 2 though the time is no best: the two records are kept apart.
    EXPECT_EQ(store().getInt("Stars1"), 2);
    EXPECT_EQ(store().getInt("Cash"), GameManager::kLevelReward);
}

}  // namespace
