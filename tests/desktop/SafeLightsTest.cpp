// The on-screen traffic light as a colour-blind player sees it: screenshots of its three states,
// passed through the simulations of Machado, Oliveira and Fernandes (2009, severity 1) for
// protanopia, deuteranopia and tritanopia, must still differ clearly from one another.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "game/GameTypes.h"
#include "platform/core/Scene.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/GlesRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"
#include "support/DesktopGame.h"
#include "tests/support/GameStatics.h"

namespace {

using Mat = std::array<std::array<double, 3>, 3>;

// Linear-RGB matrices of the 2009 model at full severity.
const Mat kNormal = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const Mat kProtan = {
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
const Mat kDeutan = {
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
const Mat kTritan = {
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};

struct Lab {
    double l, a, b;
};

double toLinear(int v) {
    double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// An sRGB pixel as the simulated eye sees it, in CIELAB (D65).
Lab seen(const uint8_t* px, const Mat& m) {
    double rgb[3] = {toLinear(px[0]), toLinear(px[1]), toLinear(px[2])}, sim[3];
    for (int i = 0; i < 3; ++i) sim[i] = std::clamp(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2], 0.0, 1.0);
    const double x = (0.4124 * sim[0] + 0.3576 * sim[1] + 0.1805 * sim[2]) / 0.95047;
    const double y = 0.2126 * sim[0] + 0.7152 * sim[1] + 0.0722 * sim[2];
    const double z = (0.0193 * sim[0] + 0.1192 * sim[1] + 0.9505 * sim[2]) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

class SafeLights : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop_test::useOffscreenDrivers(); }
    void SetUp() override {
        resetGameStatics();
        DesktopApp::Options o = desktop_test::window(5);
        EngineConfig cfg = desktop_test::gameConfig();
        app_ = std::make_unique<DesktopApp>();
        std::string error;
        ASSERT_TRUE(app_->open(o, cfg, error)) << error;
        for (int i = 0; i < 3; ++i) app_->frame(1.f / 60.f);
        app_->engine().setTimeScale(0);  // the street behind the lamp stands still between shots
    }
    void TearDown() override {
        app_.reset();
        resetGameStatics();
    }
    GameObject& obj(const std::string& path) {
        GameObject* o = app_->engine().scene()->findPath(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }

    // The indicator showing one state (0 red, 1 amber, 2 green), as pixels of its lamp's middle:
    // the housing's width is 1/2.4 of its height, so the middle 40 % is housing and lamps only.
    std::vector<uint8_t> shot(int state, const std::string& suffix, int& w, int& h) {
        const char* names[3] = {"Red", "Amber", "Green"};
        const char* sprites[3] = {"lamp_red", "lamp_amber", "lamp_green"};
        obj("/Canvas/Signal").setActive(true);
        for (int i = 0; i < 3; ++i) {
            GameObject& lamp = obj(std::string("/Canvas/Signal/") + names[i]);
            lamp.getComponent<Image>()->sprite = Sprite{sprites[i] + suffix};
            lamp.setActive(i == state);
        }
        app_->frame(1.f / 60.f);
        int sw = 0, sh = 0;
        std::vector<uint8_t> px;
        app_->renderer().draw(app_->engine().renderList());
        EXPECT_TRUE(app_->renderer().readPixels(sw, sh, px));
        const ScreenRect r = UiLayout::rectOf(obj(std::string("/Canvas/Signal/") + names[state]), vec2(sw, sh));
        const int x0 = static_cast<int>(r.center().x - r.size().y * 0.4f / 2.4f);
        const int x1 = static_cast<int>(r.center().x + r.size().y * 0.4f / 2.4f);
        const int y0 = static_cast<int>(r.min.y), y1 = static_cast<int>(r.max.y);
        EXPECT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= sw && y1 <= sh && x1 - x0 >= 8 && y1 - y0 >= 40)
            << "the indicator lies off the screen or is too small";
        w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);
        std::vector<uint8_t> out;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const size_t i = (static_cast<size_t>(std::clamp(y, 0, sh - 1)) * sw + std::clamp(x, 0, sw - 1)) * 4;
                out.insert(out.end(), {px[i], px[i + 1], px[i + 2]});
            }
        return out;
    }

    // The smallest mean colour difference between any two of the three states, per simulation.
    std::array<double, 4> leastDifference(const std::string& suffix) {
        int w = 0, h = 0;
        std::array<std::vector<uint8_t>, 3> states;
        for (int s = 0; s < 3; ++s) states[s] = shot(s, suffix, w, h);
        std::array<double, 4> least{};
        const Mat* eyes[4] = {&kNormal, &kProtan, &kDeutan, &kTritan};
        for (int e = 0; e < 4; ++e) {
            least[e] = 1e9;
            for (int a = 0; a < 3; ++a)
                for (int b = a + 1; b < 3; ++b) {
                    double sum = 0;
                    const size_t n = states[a].size() / 3;
                    for (size_t i = 0; i < n; ++i) {
                        Lab p = seen(&states[a][i * 3], *eyes[e]), q = seen(&states[b][i * 3], *eyes[e]);
                        sum += std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) +
                                         (p.b - q.b) * (p.b - q.b));
                    }
                    least[e] = std::min(least[e], n ? sum / n : 0);
                }
        }
        return least;
    }

    std::unique_ptr<DesktopApp> app_;
};

}  // namespace

// Mean dE*ab over the lamp region, between every two states: at least 20 for every eye.
TEST_F(SafeLights, TheThreeStatesStayApartForEveryKindOfColourBlindness) {
    const char* eyes[4] = {"normal vision", "protanopia", "deuteranopia", "tritanopia"};
    const std::array<double, 4> safe = leastDifference("");
    for (int e = 0; e < 4; ++e) EXPECT_GE(safe[e], 20.0) << eyes[e];
    // The measure tells the lamps apart only by what they show: three discs of one shape in one
    // place, told by colour alone, come out closer for a red-green blind eye.
    const std::array<double, 4> plain = leastDifference("_plain");
    EXPECT_LT(std::min(plain[1], plain[2]), safe[1]) << "protan " << plain[1] << ", deutan " << plain[2];
    std::printf("least mean dE, safe lamps: %.1f %.1f %.1f %.1f; plain discs: %.1f %.1f %.1f %.1f\n", safe[0], safe[1],
                safe[2], safe[3], plain[0], plain[1], plain[2], plain[3]);
}
