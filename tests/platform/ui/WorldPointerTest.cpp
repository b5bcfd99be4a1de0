// Pointer-downs on scene objects: cast from the main camera, handed to the nearest handler at or
// above the collider hit, never through a widget; and the frame's pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/media/Camera.h"
#include "platform/scene/Registry.h"
#include "platform/ui/WorldPointer.h"
#include "tests/support/Harness.h"

namespace {

struct Seen {
    std::string who;
    std::string collider;
    int finger;
};
std::vector<Seen> seen;

class Tappable : public Component, public PointerDownHandler {
public:
    void onPointerDown(const PointerEvent& e) override {
        seen.push_back({gameObject().name(), e.collider ? e.collider->gameObject().name() : "", e.finger});
    }
};

void registerTypes(Registry& r) { r.add<Tappable>("Tappable"); }

// An orthographic camera 10 units wide per 720 pixels: 72 pixels a unit, the origin at the
// screen's centre. "Board" holds "A" (no handler) and "B" (its own); a button covers the top
// right quarter, over "Covered".
const char* const kScene = R"({"objects": [
  {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 5}]},
  {"name": "Board", "components": [{"type": "Tappable"}], "children": [
    {"name": "A", "position": [-2, 0, 0], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},
    {"name": "B", "position": [-2, -3, 0], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "Tappable"}]},
    {"name": "Covered", "position": [4, 3, 0], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]}
  ]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Button", "components": [{"type": "Button", "anchorMin": [0.5, 0.5], "anchorMax": [1, 1], "size": [0, 0]}]}
  ]}
]})";

class WorldPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        seen.clear();
        ASSERT_TRUE(h.load(kScene));
        h.frames(1);
    }
    void TearDown() override { seen.clear(); }
    // Screen point of a world point on the camera's plane.
    static vec2 at(float x, float y) { return {640 + x * 72, 360 - y * 72}; }
    Harness h{registerTypes};
};

TEST_F(WorldPointerTest, TapReachesTheNearestHandlerAtOrAboveTheCollider) {
    struct Case {
        const char* name;
        vec2 world;
        std::string who, collider;  // empty who: nobody gets it
    };
    const Case cases[] = {
        {"child without a handler bubbles to its parent", {-2, 0}, "Board", "A"},
        {"child with its own handler keeps it", {-2, -3}, "B", "B"},
        {"empty space", {0, 0}, "", ""},
        {"a widget lies over the collider", {4, 3}, "", ""},
    };
    for (const auto& c : cases) {
        seen.clear();
        vec2 p = at(c.world.x, c.world.y);
        h.tap(p.x, p.y);
        if (c.who.empty()) {
            EXPECT_TRUE(seen.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(seen.size(), 1u) << c.name;
        EXPECT_EQ(seen[0].who, c.who) << c.name;
        EXPECT_EQ(seen[0].collider, c.collider) << c.name;
    }
}

TEST_F(WorldPointerTest, OnlyAFingerGoingDownCountsAndADisabledHandlerPassesItOn) {
    vec2 b = at(-2, -3);
    h.touch(TouchPhase::Moved, b.x, b.y);
    h.touch(TouchPhase::Stationary, b.x, b.y);
    h.touch(TouchPhase::Ended, b.x, b.y);
    EXPECT_TRUE(seen.empty());

    h.obj("/Board/B").getComponent<Tappable>()->setEnabled(false);
    h.tap(b.x, b.y);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].who, "Board");

    // Two fingers in one frame: each gets its own delivery.
    seen.clear();
    vec2 a = at(-2, 0);
    h.input().touch(TouchPhase::Began, a, 3);
    h.input().touch(TouchPhase::Began, b, 4);
    h.frames(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].finger, 3);
    EXPECT_EQ(seen[1].finger, 4);
}

TEST_F(WorldPointerTest, WithoutAMainCameraNothingIsCast) {
    h.obj("/Cam").setTag("Untagged");
    vec2 a = at(-2, 0);
    h.tap(a.x, a.y);
    EXPECT_TRUE(seen.empty());
}

TEST_F(WorldPointerTest, PointerFollowsTheFirstFingerAndKnowsWhenItWentDown) {
    const Pointer& p = h.engine().pointer();
    EXPECT_FALSE(p.down());
    EXPECT_EQ(p.screenSize(), vec2(1280, 720));
    h.touch(TouchPhase::Began, 100, 200);
    EXPECT_TRUE(p.down());
    EXPECT_TRUE(p.held());
    EXPECT_EQ(p.position(), vec2(100, 200));
    h.input().touch(TouchPhase::Began, {900, 50}, 5);  // a second finger does not take the pointer
    h.frames(1);
    EXPECT_TRUE(p.down());
    EXPECT_EQ(p.position(), vec2(100, 200));
    h.touch(TouchPhase::Moved, 150, 250);
    EXPECT_FALSE(p.down()) << "down only in the frame it happened";
    EXPECT_EQ(p.position(), vec2(150, 250));
    h.touch(TouchPhase::Ended, 160, 260);
    EXPECT_FALSE(p.held());
    EXPECT_EQ(p.position(), vec2(160, 260)) << "stays where it was last seen";
    h.frames(1);
    EXPECT_EQ(p.position(), vec2(160, 260));
    h.input().setScreenSize({800, 600});
    h.frames(1);
    EXPECT_EQ(p.screenSize(), vec2(800, 600));
}

}  // namespace
