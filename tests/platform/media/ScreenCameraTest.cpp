// Screen points, rays and world points through perspective and orthographic cameras.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/media/Camera.h"
#include "platform/media/SpriteRenderer.h"
#include "tests/support/Harness.h"

namespace {

// Not square, so a mixed-up or missing aspect shows in the results: 1280 / 720 is about 1.78.
constexpr vec2 kScreen{1280, 720};

class ScreenCamera : public ::testing::Test {
protected:
    // Splices the component's JSON into a one-object scene. The camera at (1, 2, -10) has no
    // rotation and looks along +z. A failed ASSERT returns only from this helper, so callers wrap
    // it in ASSERT_NO_FATAL_FAILURE to end the test too.
    void load(const std::string& camera) {
        ASSERT_TRUE(h.load(R"({"objects": [{"name": "Cam", "tag": "MainCamera", "position": [1, 2, -10],
            "components": [)" +
                           camera + "]}]}"));
    }
    Camera& cam() { return h.comp<Camera>("/Cam"); }
    Harness h;
};

TEST_F(ScreenCamera, OrthographicRaysAreParallelAndSpanTheSizeUpAndDown) {
    ASSERT_NO_FATAL_FAILURE(load(R"({"type": "Camera", "orthographic": true, "orthographicSize": 4})"));
    struct Case {
        vec2 screen;
        vec2 world;  // x, y of the point on the camera's plane
    };
    // Screen y grows downward, so y = 0 gives 2 + 4 = 6. In the last row 180 is halfway from
    // centre to top, giving 2 + 4 / 2 = 4.
    const Case cases[] = {
        {{640, 360}, {1, 2}},                   // centre
        {{640, 0}, {1, 6}},                     // top edge: size above the centre
        {{640, 720}, {1, -2}},                  // bottom edge
        {{0, 360}, {1 - 4 * 1280.f / 720, 2}},  // left edge: size times the aspect
        {{1280, 180}, {1 + 4 * 1280.f / 720, 4}},
    };
    for (const auto& c : cases) {
        Ray r = cam().screenPointToRay(c.screen, kScreen);
        EXPECT_NEAR(r.origin.x, c.world.x, 1e-4f);
        EXPECT_NEAR(r.origin.y, c.world.y, 1e-4f);
        EXPECT_NEAR(r.direction.z, 1, 1e-6f) << "parallel to the view axis";
        vec3 p = cam().screenToWorldPoint(c.screen, 3, kScreen);
        EXPECT_NEAR(p.x, c.world.x, 1e-4f);
        EXPECT_NEAR(p.y, c.world.y, 1e-4f);
        // Depth counts from the camera: -10 + 3.
        EXPECT_NEAR(p.z, -7, 1e-4f);
        vec2 back = cam().worldToScreenPoint(p, kScreen);
        // Looser because this is in pixels: 720 pixels cover 8 units, so an error of 1e-4 units is
        // already 0.009 pixels.
        EXPECT_NEAR(back.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(back.y, c.screen.y, 1e-2f);
    }
}

TEST_F(ScreenCamera, PerspectiveDepthZeroIsTheCameraAndDepthIsAlongTheViewAxis) {
    ASSERT_NO_FATAL_FAILURE(load(R"({"type": "Camera", "fieldOfView": 90})"));
    EXPECT_EQ(cam().screenToWorldPoint({100, 600}, 0, kScreen), vec3(1, 2, -10));
    // At depth 5 the half height is 5 * tan(45) = 5, so y is 2 + 5 = 7. Measured along the ray
    // instead of the view axis, z would be about -6.5, not -5.
    vec3 p = cam().screenToWorldPoint({640, 0}, 5, kScreen);  // top edge, 45 degrees up
    EXPECT_NEAR(p.z, -5, 1e-4f);
    EXPECT_NEAR(p.y, 7, 1e-4f);
    vec2 back = cam().worldToScreenPoint(cam().screenToWorldPoint({300, 500}, 8, kScreen), kScreen);
    EXPECT_NEAR(back.x, 300, 1e-2f);
    EXPECT_NEAR(back.y, 500, 1e-2f);
}

TEST_F(ScreenCamera, BrokenOrthographicSizeOrScreenStaysFinite) {
    ASSERT_NO_FATAL_FAILURE(load(R"({"type": "Camera", "orthographic": true, "orthographicSize": 0})"));
    // Size 0 leaves no extent to divide by, and the 0 x 0 screen adds a zero width and height.
    for (vec2 screen : {kScreen, vec2(0, 0)}) {
        vec3 p = cam().screenToWorldPoint({10, 10}, 0, screen);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        glm::mat4 proj = cam().projection(screen.x / std::max(screen.y, 1.f));
        EXPECT_TRUE(std::isfinite(proj[0][0]) && std::isfinite(proj[1][1]));
    }
}

TEST(SpriteRendererTest, SpriteAndColourAreAuthored) {
    Harness h;
    ASSERT_TRUE(h.load(R"({"objects": [{"name": "Marker", "components": [
        {"type": "SpriteRenderer", "sprite": "marker", "color": [1, 0.5, 0, 1]}]}]})"));
    auto& s = h.comp<SpriteRenderer>("/Marker");
    EXPECT_EQ(s.sprite.name, "marker");
    EXPECT_EQ(s.color, (Color{1, 0.5f, 0, 1}));
}

}  // namespace
