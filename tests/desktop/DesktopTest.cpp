// The desktop build on SDL's offscreen video driver (EGL on Mesa's software renderer, no X
// server) and its dummy audio driver: what a player sees, hears and works, end to end.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>

#include "game/GameTypes.h"
#include "menus/DailyRewards.h"
#include "platform/core/Scene.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/GlesRenderer.h"
#include "platform/desktop/SdlAudio.h"
#include "platform/desktop/Shaders.h"
#include "platform/media/Camera.h"
#include "platform/media/Material.h"
#include "platform/media/MeshRenderer.h"
#include "platform/render/ToastOverlay.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"
#include "support/DesktopGame.h"
#include "tests/support/GameStatics.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace fs = std::filesystem;

// Mesa's GL drivers are unloaded at exit, so what they keep looks like a leak with no module to
// name (and so none to suppress). Under the sanitizers this program still catches memory errors;
// leaks of the engine's own code are caught by the headless test programs.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

struct Pixel {
    int r = 0, g = 0, b = 0;
};

class Desktop : public ::testing::Test {
public:
    static void SetUpTestSuite() { desktop_test::useOffscreenDrivers(); }
    void SetUp() override { resetGameStatics(); }
    void TearDown() override { resetGameStatics(); }

    // Opens the game at `scene` in a 1280 x 720 window; false fails the test.
    bool open(int scene) {
        DesktopApp::Options o = desktop_test::window(scene);
        EngineConfig cfg = desktop_test::gameConfig();
        app_ = std::make_unique<DesktopApp>();
        std::string error;
        bool ok = app_->open(o, cfg, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app_->frame(1.f / 60.f);
    }
    Engine& engine() { return app_->engine(); }
    GameObject& obj(const std::string& path) {
        GameObject* o = engine().scene()->findPath(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    vec2 centreOf(const std::string& path) { return UiLayout::rectOf(obj(path), {1280, 720}).center(); }
    GameObject* bus() { return engine().scene()->findWithTag("Bus"); }

    void grab() {
        app_->renderer().draw(engine().renderList());
        ASSERT_TRUE(app_->renderer().readPixels(w_, h_, pixels_));
    }
    Pixel at(vec2 p) const {
        int x = std::clamp(static_cast<int>(p.x), 0, w_ - 1), y = std::clamp(static_cast<int>(p.y), 0, h_ - 1);
        const uint8_t* q = &pixels_[(static_cast<size_t>(y) * w_ + x) * 4];
        return {q[0], q[1], q[2]};
    }
    // Where a world point shows on the screen.
    vec2 project(vec3 world) const {
        const RenderCamera& c = app_->engine().renderList().camera;
        glm::vec4 clip = c.projection * c.view * glm::vec4(world, 1);
        vec2 ndc = vec2(clip) / clip.w;
        return {(ndc.x + 1) * 0.5f * w_, (1 - ndc.y) * 0.5f * h_};
    }

    static void pushMouse(Uint32 type, vec2 p) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<int>(p.x), e.motion.y = static_cast<int>(p.y);
        } else {
            e.button.button = SDL_BUTTON_LEFT, e.button.x = static_cast<int>(p.x), e.button.y = static_cast<int>(p.y);
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&e);
    }
    static void pushKey(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }

    std::unique_ptr<DesktopApp> app_;
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> pixels_;
};

bool near(Pixel p, Pixel q, int tolerance) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
}

TEST_F(Desktop, EverySceneAndLayoutOpensInAWindowWithinOneHundredDrawCalls) {
    for (int scene = 0; scene < 6; ++scene) {
        int layouts = scene == 5 ? 10 : 1;
        for (int layout = 0; layout < layouts; ++layout) {
            LevelSelection::current_level = layout;
            ASSERT_TRUE(open(scene));
            frames(3);
            ASSERT_TRUE(engine().scene()) << scene;
            // The loading scene loads the next one in the background and may be done already.
            if (scene == 4)
                EXPECT_GE(engine().scenes().currentIndex(), 4);
            else
                EXPECT_EQ(engine().scenes().currentIndex(), scene);
            // The gameplay scene has a world, a sky and a screen; the others may be bare yet.
            if (scene == 5) EXPECT_GT(app_->renderer().drawCalls(), 5u) << "layout " << layout;
            EXPECT_LE(app_->renderer().drawCalls(), 100u) << "scene " << scene << " layout " << layout;
            EXPECT_EQ(app_->renderer().drawCalls(), engine().renderList().drawCalls()) << scene;
            app_.reset();
        }
    }
}

// The game ships no pictures: the garage and the map are drawn from their sprite names.
TEST_F(Desktop, GarageAndMapDrawTheirSpritesAsPictures) {
    ASSERT_TRUE(open(2));
    frames(30);
    grab();
    const vec2 screen{1280, 720};
    // Bus 0 in its yellow paint, under its windows and between its wheels.
    Pixel paint = at(UiLayout::rectOf(obj("/Canvas/BusImage"), screen).center() + vec2(0, 10));
    EXPECT_GT(paint.r, 200);
    EXPECT_GT(paint.g, 150);
    EXPECT_LT(paint.b, 80);
    // A stat bar: green fill at its left, the dark track at its right end.
    ScreenRect bar = UiLayout::rectOf(obj("/Canvas/Bars/TopSpeed"), screen);
    Pixel fill = at({bar.min.x + 8, bar.center().y}), track = at({bar.max.x - 5, bar.center().y});
    EXPECT_GT(fill.g, fill.r + 60);
    EXPECT_LT(track.r + track.g + track.b, 150);
    Pixel wall = at({640, 110});
    EXPECT_LT(wall.r + wall.g + wall.b, 400) << "a backdrop, not a white screen";
    app_.reset();

    ASSERT_TRUE(open(3));
    frames(30);
    grab();
    // Level 1, the one to play on a fresh install, is a yellow badge; level 3 a grey locked one.
    const float unit = 720 / 10.4f;  // the camera shows 10.4 units of height
    Pixel active = at(project(obj("/map/0").position()) + vec2(unit * 0.32f, 0));
    EXPECT_GT(active.r, 200);
    EXPECT_GT(active.g, 150);
    EXPECT_LT(active.b, 100);
    Pixel locked = at(project(obj("/map/2").position()) + vec2(unit * 0.32f, 0));
    EXPECT_LT(std::abs(locked.r - locked.b), 30);
    EXPECT_TRUE(locked.r > 80 && locked.r < 160) << locked.r;
}

TEST_F(Desktop, ADownloadedPictureIsDrawnInItsRawImageTheRightWayUp) {
    ASSERT_TRUE(open(1));
    frames(2);
    // The promotion button with a decoded picture: red on top, blue below.
    auto pic = std::make_shared<Texture2D>();
    pic->width = 2, pic->height = 2;
    pic->rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    // A fresh install opens on the daily reward: claim it first.
    ASSERT_TRUE(obj("/Canvas/DailyReward").getComponent<DailyRewards>()->claim());
    obj("/Canvas/RewardGiven").setActive(false);  // what the claim gave, read
    obj("/Canvas/MainPanel/PromotionButton/AdButton").setActive(true);
    obj("/Canvas/MainPanel/PromotionButton/AdButton/AdImage").getComponent<RawImage>()->picture = pic;
    frames(1);
    grab();
    ScreenRect r = UiLayout::rectOf(obj("/Canvas/MainPanel/PromotionButton/AdButton/AdImage"), {1280, 720});
    Pixel top = at({r.center().x, r.min.y + r.size().y * 0.2f});
    Pixel bottom = at({r.center().x, r.max.y - r.size().y * 0.2f});
    EXPECT_TRUE(near(top, {255, 0, 0}, 40)) << top.r << "," << top.g << "," << top.b;
    EXPECT_TRUE(near(bottom, {0, 0, 255}, 40)) << bottom.r << "," << bottom.g << "," << bottom.b;
    // Covered by a dialogue opened later in the UI's order, the picture stays beneath it.
    obj("/Canvas/ExitDialogue").setActive(true);
    frames(1);
    grab();
    Pixel under = at({r.center().x, r.min.y + r.size().y * 0.2f});
    EXPECT_FALSE(near(under, {255, 0, 0}, 40)) << "drawn over the dialogue's backdrop";
}

TEST_F(Desktop, DrivingScreenShowsSkyRoadBusAndThrottleWhereTheyBelong) {
    ASSERT_TRUE(open(5));
    frames(120);
    grab();
    const RenderList& list = engine().renderList();
    // Sky: the top of the screen, clear of the buttons, in the sky material's colour.
    Color sky = list.skyColor;
    Pixel skyPx{int(sky.r * 255), int(sky.g * 255), int(sky.b * 255)};
    Pixel top = at({640, 4});
    EXPECT_TRUE(near(top, skyPx, 40)) << top.r << "," << top.g << "," << top.b << " against " << skyPx.r << ","
                                      << skyPx.g << "," << skyPx.b;

    // The bus: its paint at its middle, and road (dark grey) beside it.
    ASSERT_TRUE(bus());
    GameObject& shell = *bus()->findChild("Shell");
    Pixel busPx = at(project(shell.position() + vec3(0, 0.6f, 0)));
    // Lit paint keeps its hue: as yellow as the material (red and green high, blue low).
    EXPECT_GT(busPx.r, 150);
    EXPECT_GT(busPx.g, 120);
    EXPECT_LT(busPx.b, 90);
    Pixel road = at(project(bus()->position() + bus()->right() * 3.f));
    EXPECT_LT(std::abs(road.r - road.b), 25) << "road is grey";
    EXPECT_LT(road.g, 110) << "road is dark";

    // The throttle's track where the layout puts it, darker than the ground beside it.
    ScreenRect speed = UiLayout::rectOf(obj("/Canvas/Controls/Driving/Speed"), {1280, 720});
    Pixel track = at({speed.center().x, speed.min.y + speed.size().y * 0.3f});
    Pixel beside = at({speed.min.x - 40, speed.min.y + speed.size().y * 0.3f});
    EXPECT_LT(track.r + track.g + track.b + 60, beside.r + beside.g + beside.b);
}

TEST_F(Desktop, AClickOnAButtonRunsItsCommand) {
    ASSERT_TRUE(open(5));
    frames(5);
    vec2 pause = centreOf("/Canvas/Controls/Top/Pause");
    pushMouse(SDL_MOUSEBUTTONDOWN, pause);
    pushMouse(SDL_MOUSEBUTTONUP, pause);
    frames(2);
    EXPECT_EQ(engine().timeScale(), 0);
    EXPECT_TRUE(obj("/Canvas/Dialogues/Pause").activeSelf());
    // The pause panel's backdrop keeps the driving controls beneath from being touched.
    vec2 resume = centreOf("/Canvas/Dialogues/Pause/Resume");
    pushMouse(SDL_MOUSEBUTTONDOWN, resume);
    pushMouse(SDL_MOUSEBUTTONUP, resume);
    frames(2);
    EXPECT_GT(engine().timeScale(), 0);
}

TEST_F(Desktop, ThrottleDragKeyAndGamepadEachMoveTheBus) {
    struct Case {
        const char* device;
        std::function<void(Desktop&)> push;
    };
    SDL_Joystick* pad = nullptr;
    const std::vector<Case> cases = {
        {"mouse drag",
         [](Desktop& t) {
             auto& s = *t.obj("/Canvas/Controls/Driving/Speed").getComponent<Slider>();
             pushMouse(SDL_MOUSEBUTTONDOWN, UiInput::sliderPoint(s, 0.02f, {1280, 720}));
             t.frames(1);
             pushMouse(SDL_MOUSEMOTION, UiInput::sliderPoint(s, 0.45f, {1280, 720}));
             pushMouse(SDL_MOUSEBUTTONUP, UiInput::sliderPoint(s, 0.45f, {1280, 720}));
         }},
        {"keyboard",
         [](Desktop& t) {
             for (int i = 0; i < 4; ++i) {
                 pushKey(SDL_KEYDOWN, SDLK_UP);
                 t.frames(1);
                 pushKey(SDL_KEYUP, SDLK_UP);
                 t.frames(1);
             }
         }},
        {"gamepad",
         [&pad](Desktop& t) {
             SDL_VirtualJoystickDesc desc{};
             desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
             desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
             desc.naxes = SDL_CONTROLLER_AXIS_MAX;
             desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
             int index = SDL_JoystickAttachVirtualEx(&desc);
             ASSERT_GE(index, 0) << SDL_GetError();
             pad = SDL_JoystickOpen(index);
             ASSERT_TRUE(pad) << SDL_GetError();
             t.frames(2);  // the controller arrives
             for (int i = 0; i < 4; ++i) {
                 SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
                 t.frames(2);
                 SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
                 t.frames(2);
             }
         }},
    };
    for (const Case& c : cases) {
        resetGameStatics();
        ASSERT_TRUE(open(5));
        frames(5);
        ASSERT_TRUE(bus());
        vec3 start = bus()->position();
        c.push(*this);
        frames(90);
        EXPECT_GT(glm::length(bus()->position() - start), 5.f) << c.device;
        EXPECT_GT(VehicleControls::move_speed, 0) << c.device;
        if (pad) {
            SDL_JoystickClose(pad);
            pad = nullptr;
        }
        app_.reset();
    }
}

TEST_F(Desktop, TwoFingersWorkTheThrottleAndTheSteeringAtOnce) {
    ASSERT_TRUE(open(5));
    frames(5);
    auto finger = [](Uint32 type, SDL_FingerID id, vec2 p) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = p.x / 1280.f;  // SDL reports fingers in 0..1 of the window
        e.tfinger.y = p.y / 720.f;
        SDL_PushEvent(&e);
    };
    auto& speed = *obj("/Canvas/Controls/Driving/Speed").getComponent<Slider>();
    auto& steer = *obj("/Canvas/Controls/Driving/Steer").getComponent<Slider>();
    finger(SDL_FINGERDOWN, 7, UiInput::sliderPoint(speed, 0.02f, {1280, 720}));
    finger(SDL_FINGERDOWN, 8, UiInput::sliderPoint(steer, 0.5f, {1280, 720}));
    frames(1);
    finger(SDL_FINGERMOTION, 7, UiInput::sliderPoint(speed, 0.65f, {1280, 720}));
    finger(SDL_FINGERMOTION, 8, UiInput::sliderPoint(steer, 0.05f, {1280, 720}));
    frames(1);
    EXPECT_NEAR(speed.value(), 0.65f, 0.02f);
    EXPECT_NEAR(steer.value(), 0.05f, 0.02f);
    finger(SDL_FINGERUP, 8, UiInput::sliderPoint(steer, 0.05f, {1280, 720}));
    frames(1);
    EXPECT_NEAR(steer.value(), 0.5f, 0.02f) << "the steering springs back when its finger lifts";
    EXPECT_NEAR(speed.value(), 0.65f, 0.02f) << "while the other finger keeps the throttle";
}

TEST_F(Desktop, AudioOpensOnTheDummyDriverMixesSoundAndHonoursTheSoundSetting) {
    ASSERT_TRUE(open(5));
    ASSERT_TRUE(app_->audio().isOpen());
    float peak = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        peak = std::max(peak, app_->audio().lastPeak());
        SDL_ClearQueuedAudio(2);  // the dummy device plays nothing back: keep it asking
    }
    EXPECT_GT(app_->audio().samplesMixed(), 1000u);
    EXPECT_GT(peak, 0.02f) << "the level music and the first announcement are playing";
    // The first stop of the route is named on screen as its announcement plays.
    EXPECT_TRUE(obj("/Canvas/NextStop").activeInHierarchy());
    EXPECT_EQ(obj("/Canvas/NextStop/Label").getComponent<Text>()->text, "Next stop: station 1");
    engine().store().setInt("Sound", 1);
    SDL_Delay(120);  // the queue drains, so the next frames mix again
    frames(3);
    EXPECT_EQ(app_->audio().lastPeak(), 0) << "sound switched off";
}

long residentKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// The offscreen driver never shows a frame, so nothing makes the GL driver finish one: the
// frames, and the buffers each uploads, must not pile up (they once took 2.5 GB in 4 s).
TEST_F(Desktop, MemoryStaysFlatOverSixHundredFramesOfPlay) {
    ASSERT_TRUE(open(5));
    frames(60);
    const long early = residentKb();
    ASSERT_GT(early, 0);
    frames(540);
    const long late = residentKb();
    EXPECT_LT(late - early, 50 * 1024) << "resident " << early / 1024 << " MB after 60 frames, " << late / 1024
                                       << " MB after 600";
}

TEST(DesktopBuild, HeadlessLibrariesAndRunnerCarryNoSdlOrGlSymbol) {
    // A symbol of SDL, GL or EGL anywhere in what the headless runner is made of.
    auto dirty = [](const std::string& file) {
        std::string cmd = "nm -A " + file + " 2>/dev/null | grep -E ' (SDL_|gl[A-Z]|egl[A-Z])' | head -3";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[512];
            while (fgets(buf, sizeof buf, p)) out += buf;
            pclose(p);
        }
        return out;
    };
    // The engine's floors come as one list, each library ended by a ','.
    std::vector<std::string> files{BUSGAME_GAME_LIB, BUSGAME_HEADLESS_BIN};
    const std::string floors = BUSGAME_PLATFORM_LIBS;
    for (size_t at = 0, end; (end = floors.find(',', at)) != std::string::npos; at = end + 1)
        files.push_back(floors.substr(at, end - at));
    ASSERT_GE(files.size(), 12u);
    for (const std::string& f : files) {
        ASSERT_TRUE(fs::exists(f)) << f;
        EXPECT_EQ(dirty(f), "") << f;
    }
    // And the desktop library does carry them, so the check can see them.
    EXPECT_NE(dirty(BUSGAME_DESKTOP_LIB), "");
    std::string ldd;
    if (FILE* p = popen((std::string("ldd ") + BUSGAME_HEADLESS_BIN).c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) ldd += buf;
        pclose(p);
    }
    EXPECT_EQ(ldd.find("libSDL2"), std::string::npos) << ldd;
    EXPECT_EQ(ldd.find("libGLES"), std::string::npos) << ldd;
    EXPECT_EQ(ldd.find("libEGL"), std::string::npos) << ldd;
    // busgame --headless never starts SDL: it runs with no display and a video driver that
    // cannot exist.
    std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=none-such ") + BUSGAME_BIN +
                      " --headless --scene 5 --frames 5 2>&1";
    std::string out;
    int rc = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        rc = pclose(p);
    }
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("frames=5"), std::string::npos) << out;
}

// The window's, the network's and the codecs' libraries are opened when first needed: the desktop
// game started headless names none of them and loads none of them, and a window run loads the
// window's.
TEST(DesktopBuild, TheGameStartedHeadlessLoadsNoWindowOrNetworkLibrary) {
#ifdef BUSGAME_LINKED_LIBRARIES
    GTEST_SKIP() << "built with BUSGAME_LOAD_ON_DEMAND=OFF: the libraries are linked";
#endif
    auto run = [](const std::string& cmd) {
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[1024];
            while (fgets(buf, sizeof buf, p)) out += buf;
            pclose(p);
        }
        return out;
    };
    const char* const libraries[] = {"libSDL2", "libGLESv2", "libEGL",       "libcurl",  "libX11",
                                     "libssl",  "libzip",    "libturbojpeg", "libpng16", "libcrypto"};
    const std::string needed = run(std::string("readelf -d ") + BUSGAME_BIN + " 2>&1");
    ASSERT_NE(needed.find("(NEEDED)"), std::string::npos) << needed;
    const fs::path data = fs::temp_directory_path() / ("busgame-libs-" + std::to_string(getpid()));
    fs::create_directories(data);
    // The loader's own account of every file it opens, those opened later by dlopen included.
    const std::string env = "env XDG_DATA_HOME=" + data.string() + " LD_DEBUG=files ";
    const std::string headless =
        run("env -u DISPLAY -u WAYLAND_DISPLAY " + env + BUSGAME_BIN + " --headless --scene 5 --frames 2 2>&1");
    ASSERT_NE(headless.find("frames=2"), std::string::npos) << headless;
    ASSERT_NE(headless.find("file=libsqlite3"), std::string::npos) << headless;  // the account is there
    const std::string window =
        run(env + "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + BUSGAME_BIN +
            " --scene 0 --frames 2 2>&1");
    fs::remove_all(data);
    for (const char* lib : libraries) {
        EXPECT_EQ(needed.find(lib), std::string::npos) << lib << " linked:\n" << needed;
        EXPECT_EQ(headless.find(std::string("file=") + lib), std::string::npos) << lib << " loaded headless";
    }
    for (const char* lib : {"libSDL2", "libGLESv2"})
        EXPECT_NE(window.find(std::string("file=") + lib), std::string::npos) << lib << " not loaded by a window";
    EXPECT_EQ(window.find(std::string("file=libcurl")), std::string::npos) << "libcurl loaded with nothing to fetch";
}

TEST(DesktopBuild, ShadersAreValidGlslEs300) {
    fs::path dir = fs::temp_directory_path() / ("busgame-shaders-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const ShaderSource& s : shaderSources())
        for (auto [stage, text] : {std::pair{"vert", s.vertex}, std::pair{"frag", s.fragment}}) {
            fs::path f = dir / (std::string(s.name) + "." + stage);
            std::ofstream(f) << text;
            std::string cmd = "glslangValidator " + f.string() + " 2>&1";
            std::string out;
            int rc = -1;
            if (FILE* p = popen(cmd.c_str(), "r")) {
                char buf[512];
                while (fgets(buf, sizeof buf, p)) out += buf;
                rc = pclose(p);
            }
            EXPECT_EQ(rc, 0) << f << "\n" << out;
            EXPECT_NE(std::string(text).find("#version 300 es"), std::string::npos) << f;
        }
    fs::remove_all(dir);
}

// Near the top of a PNG, in the middle, as the game wrote it: darker than any sky.
bool topCentreIsDark(const fs::path& png) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    if (!px) return false;
    const unsigned char* p = px + (static_cast<size_t>(100) * w + w / 2) * 3;
    bool dark = p[0] + p[1] + p[2] < 3 * 90;
    stbi_image_free(px);
    return dark;
}

TEST(DesktopBuild, RealKeyPressesReachTheGameThroughAnXServer) {
    if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb and xdotool are installed by scripts/deps.sh";
    fs::path dir = fs::temp_directory_path() / ("busgame-x-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path png = dir / "help.png";
    // A display of our own; Xvfb writes its number once it is ready.
    std::string script = "set -e; cd " + dir.string() +
                         "; Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>display 2>/dev/null & "
                         "xpid=$!; trap 'kill $xpid ${gpid:-} 2>/dev/null || true' EXIT; for i in $(seq 100); do [ -s "
                         "display ] && break; sleep 0.1; done; export DISPLAY=:$(cat display); "
                         "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                         std::string(BUSGAME_BIN) + " --scene 5 --fps 30 --frames 150 --screenshot " + png.string() +
                         " >game.log 2>&1 & gpid=$!; "
                         "wid=$(timeout 20 xdotool search --sync --name 'Bus Driver' | head -1); timeout 5 xdotool "
                         "windowfocus --sync $wid; "
                         "sleep 0.5; "
                         "xdotool key F1; rc=0; wait $gpid || rc=$?; exit $rc";
    std::ofstream(dir / "run.sh") << script;
    int rc = std::system(("timeout 60 bash " + (dir / "run.sh").string()).c_str());
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(fs::exists(png));
    // F1 opened the help panel (an overlay, there whatever the scene is doing), which darkens
    // the sky at the top.
    EXPECT_TRUE(topCentreIsDark(png));
    fs::remove_all(dir);
}

TEST(DesktopBuild, ScreenshotOptionWritesAPngAndExits) {
    fs::path png = fs::temp_directory_path() / ("busgame-shot-" + std::to_string(getpid()) + ".png");
    std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ") +
                      BUSGAME_BIN + " --scene 0 --frames 3 --screenshot " + png.string() + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(png, std::ios::binary);
    std::array<char, 8> sig{};
    in.read(sig.data(), 8);
    EXPECT_EQ(std::string(sig.data() + 1, 3), "PNG");
    fs::remove(png);
}

}  // namespace
