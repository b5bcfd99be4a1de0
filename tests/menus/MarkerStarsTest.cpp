#include <gtest/gtest.h>

#include <string>

#include "level/LevelRating.h"
#include "platform/media/SpriteRenderer.h"
#include "platform/services/ProgressStore.h"
#include "support/GameStatics.h"
#include "tests/support/Harness.h"

namespace {

// The level map's markers show each level's record under the badge: its most stars and best
// time, read from the store when the screen opens; no record, or a value that is none, no line.
TEST(MarkerStars, EachMarkerShowsItsLevelsRecord) {
    resetGameStatics();
    Harness h;
    ProgressStore& store = h.engine().store();
    store.setInt("LevelNumber", 13);
    LevelRating::keep(store, 0, 47700, 3);   // 0:47, three stars
    LevelRating::keep(store, 12, 95400, 1);  // 1:35, one star
    store.setInt("Stars5", 2);              // stars without a time
    store.setString("Stars3", "***");       // garbage: none
    store.setInt("BestTime3", -20);
    ASSERT_TRUE(h.loadBuild(3));
    h.frames(2);
    struct Row {
        int level;
        const char* sprite;  // nullptr: hidden
    };
    const Row rows[] = {{0, "stars_3_47"}, {12, "stars_1_95"}, {5, "stars_2"}, {3, nullptr}, {1, nullptr}, {19, nullptr}};
    for (const Row& r : rows) {
        const std::string path = "/map/" + std::to_string(r.level) + "/Stars";
        EXPECT_EQ(h.obj(path).activeSelf(), r.sprite != nullptr) << path;
        if (r.sprite) EXPECT_EQ(h.comp<SpriteRenderer>(path).sprite.name, r.sprite) << path;
    }
    EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
    resetGameStatics();
}

}  // namespace
