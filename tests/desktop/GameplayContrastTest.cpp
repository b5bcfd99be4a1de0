// The gameplay screen as drawn on SDL's offscreen driver: every control stands out from what is
// behind it, in every layout, in every camera view and at a stop, so a player can find it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "menus/LevelSelection.h"
#include "platform/core/Scene.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/GlesRenderer.h"
#include "platform/desktop/SdlAudio.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"
#include "support/DesktopGame.h"
#include "tests/support/GameStatics.h"
#include "tests/support/StopPlacer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

// Relative luminance of an sRGB pixel, and the contrast ratio of two luminances (1 to 21).
double luminance(const uint8_t* p) {
    auto lin = [](uint8_t c) {
        double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
}
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

class GameplayContrast : public ::testing::Test {
public:
    static void SetUpTestSuite() { desktop_test::useOffscreenDrivers(); }
    void SetUp() override { resetGameStatics(); }
    void TearDown() override {
        app_.reset();
        resetGameStatics();
    }

    bool open(int layout, int width = 1280, int height = 720) {
        LevelSelection::current_level = layout;
        DesktopApp::Options o = desktop_test::window(5);
        o.width = width;
        o.height = height;
        EngineConfig cfg = desktop_test::gameConfig();
        app_ = std::make_unique<DesktopApp>();
        std::string error;
        bool ok = app_->open(o, cfg, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    Engine& engine() { return app_->engine(); }
    GameObject& obj(const std::string& path) {
        GameObject* o = engine().scene()->findPath(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    bool shown(const std::string& path) { return obj(path).activeInHierarchy(); }

    // Game time without drawing it, until `done` or `seconds` have passed.
    template <class F>
    bool play(double seconds, F done) {
        engine().setPresenting(false);
        bool met = false;
        for (int i = 0; i < static_cast<int>(seconds * 60) && !(met = done()); ++i) engine().frame(1.f / 60.f);
        engine().setPresenting(true);
        return met || done();
    }
    void play(double seconds) {
        play(seconds, [] { return false; });
    }
    void press(const std::string& path) {
        Button* b = obj(path).getComponent<Button>();
        ASSERT_TRUE(b && b->press()) << path;
    }

    // Draws a frame and reads it back; kept as a PNG when BUSGAME_SHOT_DIR names a folder.
    void grab(const std::string& name) {
        app_->frame(1.f / 60.f);
        app_->renderer().draw(engine().renderList());
        ASSERT_TRUE(app_->renderer().readPixels(w_, h_, pixels_));
        if (const char* dir = std::getenv("BUSGAME_SHOT_DIR"))
            stbi_write_png((std::string(dir) + "/" + name + ".png").c_str(), w_, h_, 4, pixels_.data(), w_ * 4);
    }

    // The median luminance of the pixels `from` to `to` pixels in from the rectangle's edge
    // (negative: outside it).
    double band(const ScreenRect& r, int from, int to) const {
        std::vector<double> l;
        const int x0 = static_cast<int>(std::floor(r.min.x)) - 12, x1 = static_cast<int>(std::ceil(r.max.x)) + 12;
        const int y0 = static_cast<int>(std::floor(r.min.y)) - 12, y1 = static_cast<int>(std::ceil(r.max.y)) + 12;
        for (int y = std::max(y0, 0); y < std::min(y1, h_); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, w_); ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                float in = std::min({px - r.min.x, r.max.x - px, py - r.min.y, r.max.y - py});
                float out = std::max({r.min.x - px, px - r.max.x, r.min.y - py, py - r.max.y});
                float depth = in >= 0 ? in : -out;
                if (depth >= from && depth < to)
                    l.push_back(luminance(&pixels_[(static_cast<size_t>(y) * w_ + x) * 4]));
            }
        if (l.empty()) return -1;
        std::nth_element(l.begin(), l.begin() + l.size() / 2, l.end());
        return l[l.size() / 2];
    }

    // The best contrast between what lies just outside the control and its own outline: the
    // band at its edge, or one a little further in where the edge melts into the ground.
    double standOut(const Widget& w, ScreenRect& drawn) const {
        drawn = UiLayout::rectOf(w.gameObject(), {static_cast<float>(w_), static_cast<float>(h_)});
        if (dynamic_cast<const Slider*>(&w)) {
            // Only the track is drawn across the slider's rectangle.
            vec2 s = drawn.size(), c = drawn.center();
            if (s.y > s.x)
                drawn.min.x = c.x - s.x * GlesRenderer::kSliderTrackHalf,
                drawn.max.x = c.x + s.x * GlesRenderer::kSliderTrackHalf;
            else
                drawn.min.y = c.y - s.y * GlesRenderer::kSliderTrackHalf,
                drawn.max.y = c.y + s.y * GlesRenderer::kSliderTrackHalf;
        }
        const double behind = band(drawn, -9, -3);
        const int deepest = std::max(4, static_cast<int>(std::min(drawn.size().x, drawn.size().y) * 0.15f));
        double best = 1;
        for (int d = 0; d <= deepest; ++d) best = std::max(best, contrast(band(drawn, d, d + 2), behind));
        if (std::getenv("BUSGAME_CONTRAST_DEBUG")) {
            std::string line = w.gameObject().path() + " behind " + std::to_string(behind) + ":";
            for (int d = 0; d <= deepest; ++d) line += " " + std::to_string(band(drawn, d, d + 2));
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        return best;
    }

    // Every control of the driving screen now in play, at 3:1 or better.
    void expectControlsStandOut(const std::string& state) {
        std::vector<Widget*> all;
        for (Button* b : engine().scene()->findObjectsOfType<Button>()) all.push_back(b);
        for (Slider* s : engine().scene()->findObjectsOfType<Slider>()) all.push_back(s);
        int checked = 0;
        for (Widget* w : all) {
            if (w->gameObject().path().rfind("/Canvas/Controls/", 0) != 0 || !w->isActiveAndEnabled()) continue;
            const vec2 screen{static_cast<float>(w_), static_cast<float>(h_)};
            ScreenRect r = UiLayout::rectOf(w->gameObject(), screen);
            ASSERT_EQ(UiInput::hit(*engine().scene(), r.center(), screen), w)
                << state << ": " << w->gameObject().path() << " is covered";
            ScreenRect drawn;
            double c = standOut(*w, drawn);
            EXPECT_GE(c, 3.0) << state << ": " << w->gameObject().path() << " stands out only " << c << ":1";
            ++checked;
        }
        EXPECT_GE(checked, 2) << state;
    }

protected:
    std::unique_ptr<DesktopApp> app_;
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> pixels_;
};

// Each layout: driving in all four camera views (the dashboard view among them), stopped in
// its first bay, and with the doors open under the station's camera while passengers board and
// once they have.
TEST_F(GameplayContrast, EveryControlStandsOutInEveryLayoutViewAndStop) {
    for (int layout = 0; layout < 10; ++layout) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        resetGameStatics();
        ASSERT_TRUE(open(layout));
        const std::string L = "layout" + std::to_string(layout);
        play(1.5);
        for (int view = 0; view < 4; ++view) {
            if (view == 1) {
                ASSERT_TRUE(shown("/Canvas/Dashboard"));
            }
            grab(L + "_view" + std::to_string(view));
            expectControlsStandOut(L + " camera view " + std::to_string(view));
            press("/Canvas/Controls/Top/Camera");
            play(1.5);
        }
        ASSERT_TRUE(stops::placeBeforeNextBay(*engine().scene(), 14));
        obj("/Canvas/Controls/Driving/Speed").getComponent<Slider>()->drag(0.25f);
        ASSERT_TRUE(play(15, [&] { return shown("/Canvas/Controls/Station/DoorOpen"); })) << "no stop";
        play(0.5);
        grab(L + "_stop");
        expectControlsStandOut(L + " at its first stop");
        press("/Canvas/Controls/Station/DoorOpen");
        play(1.5);
        grab(L + "_boarding");
        expectControlsStandOut(L + " boarding");
        ASSERT_TRUE(play(90, [&] { return shown("/Canvas/Controls/Station/DoorClose"); })) << "no passenger";
        grab(L + "_doors");
        expectControlsStandOut(L + " doors open");
        app_.reset();
    }
}

// Short, wide and nearly square windows draw the controls as plainly.
TEST_F(GameplayContrast, ControlsStandOutInWindowsOfOtherShapes) {
    for (auto [w, h] : {std::pair{1280, 400}, std::pair{800, 600}, std::pair{2560, 1080}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        resetGameStatics();
        ASSERT_TRUE(open(1, w, h));
        play(1.5);
        grab("window_" + size);
        ASSERT_EQ(w_, w);
        expectControlsStandOut("driving at " + size);
        app_.reset();
    }
}

}  // namespace
