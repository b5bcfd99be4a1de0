// Dragging the level map on its shipped scene.
#include <gtest/gtest.h>

#include "support/GameStatics.h"

#include <string>

#include "menus/Drag.h"
#include "platform/core/Scene.h"
#include "platform/media/Camera.h"
#include "platform/services/ProgressStore.h"
#include "tests/support/Harness.h"

namespace {

class MapDrag : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameStatics();
        ASSERT_TRUE(h.loadBuild(3));
        h.frames(1);
        h.obj("/map").setPosition({0, 0, 0});
    }
    void TearDown() override { resetGameStatics(); }

    // One touch event of the first finger at a world point of the map's view.
    void touch(TouchPhase phase, vec3 world) {
        vec2 p = h.comp<Camera>("/Main Camera").worldToScreenPoint(world, h.engine().input().screenSize);
        h.touch(phase, p.x, p.y);
    }
    vec3 map() { return h.obj("/map").position(); }
    Drag& drag() { return h.comp<Drag>("/EventHandling"); }
    Harness h;
};

// Free of markers with the map at the origin: they lie between y -1.95 and 1.95.
constexpr vec3 kBackground{2, -3, 0};

TEST_F(MapDrag, FollowsTheFingerUntilItLiftsEvenOutsideTheRegion) {
    touch(TouchPhase::Began, kBackground);
    EXPECT_TRUE(drag().draggingMode);
    touch(TouchPhase::Moved, kBackground + vec3{-1.5f, 0.5f, 0});
    EXPECT_NEAR(map().x, -1.5f, 1e-4f);
    EXPECT_NEAR(map().y, 0.5f, 1e-4f);
    touch(TouchPhase::Moved, {7, 4, 0});  // outside the region now
    EXPECT_NEAR(map().x, 5, 1e-4f);
    EXPECT_NEAR(map().y, 6, 1e-4f) << "7 would be past the bound";
    EXPECT_EQ(map().z, 0);
    touch(TouchPhase::Ended, {7, 4, 0});
    EXPECT_FALSE(drag().draggingMode);
    const vec3 left = map();
    touch(TouchPhase::Moved, {-5, -4, 0});
    EXPECT_EQ(map(), left);
}

struct ClampCase {
    const char* name;
    vec3 start, to, want;
    vec3 from = kBackground;  // where the finger goes down, clear of the markers
};

class MapDragClamp : public MapDrag, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(MapDragClamp, StopsAtTheBound) {
    const ClampCase& c = GetParam();
    h.obj("/map").setPosition(c.start);
    touch(TouchPhase::Began, c.from);
    ASSERT_TRUE(drag().draggingMode);
    touch(TouchPhase::Moved, c.to);
    EXPECT_NEAR(map().x, c.want.x, 1e-4f);
    EXPECT_NEAR(map().y, c.want.y, 1e-4f);
    EXPECT_EQ(map().z, c.start.z);
}

const ClampCase kClamps[] = {
    {"Right", {5, 0, 0.5f}, {8, -3, 0}, {6, 0, 0}},
    {"Left", {-8, 0, 0}, {-8, -3, 0}, {-10, 0, 0}},
    {"Top", {0, 3, 0}, {2, 5, 0}, {0, 6, 0}},
    {"Bottom", {0, -3, 0}, {2, -5.1f, 0}, {0, -5.1f, 0}},
    {"BottomPast", {0, -4.5f, 0}, {3.6f, -5.1f, 0}, {0, -6, 0}, {3.6f, -3, 0}},
    {"Inside", {0, 0, 0}, {3, -2, 0}, {1, 1, 0}},
};
INSTANTIATE_TEST_SUITE_P(Bounds, MapDragClamp, ::testing::ValuesIn(kClamps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapDrag, StartsOnlyOnTheBackgroundInsideTheRegion) {
    touch(TouchPhase::Began, {6, -3, 0});  // background, but x >= 5
    EXPECT_FALSE(drag().draggingMode);
    touch(TouchPhase::Moved, {0, -3, 0});
    EXPECT_EQ(map(), vec3(0));
    touch(TouchPhase::Ended, {0, -3, 0});

    touch(TouchPhase::Began, h.obj("/map/7").position());  // a marker is no handle
    EXPECT_FALSE(drag().draggingMode);
    touch(TouchPhase::Moved, {0, -3, 0});
    EXPECT_EQ(map(), vec3(0));
}

TEST_F(MapDrag, CancelledTouchEndsTheDragAndANewTouchStartsClear) {
    touch(TouchPhase::Began, kBackground);
    touch(TouchPhase::Cancelled, kBackground);
    EXPECT_FALSE(drag().draggingMode);
    touch(TouchPhase::Moved, kBackground + vec3{-3, 0, 0});
    EXPECT_EQ(map(), vec3(0));

    // The end of a drag is lost; the next touch goes down outside the region and must not
    // drag the map from there.
    touch(TouchPhase::Began, kBackground);
    ASSERT_TRUE(drag().draggingMode);
    touch(TouchPhase::Began, {6, -3, 0});
    EXPECT_FALSE(drag().draggingMode);
    touch(TouchPhase::Moved, {0, -3, 0});
    EXPECT_EQ(map(), vec3(0));
}

}  // namespace
