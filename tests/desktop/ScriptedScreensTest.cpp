// The real chain, consent to a result panel, played by input scripts through SDL's event queue
// on the offscreen driver, with what a player sees checked by region.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "game/BusPaint.h"
#include "game/ClipSynth.h"
#include "game/GameTypes.h"
#include "level/GameManager.h"
#include "platform/core/ContentReader.h"
#include "platform/core/Scene.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/GlesRenderer.h"
#include "platform/desktop/ScriptPlayer.h"
#include "platform/desktop/UiAtlas.h"
#include "platform/media/SpriteRenderer.h"
#include "platform/services/HouseAds.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "support/DesktopGame.h"
#include "tests/support/GameStatics.h"

namespace {
namespace fs = std::filesystem;

// Runs the desktop game frame by frame from small text scripts, then checks its state, layout and
// pixels. In the fixture, open() starts the app at a scene, play() steps a script around each
// frame, and grab() reads the picture that at() and mean() take colours from. The scans for
// covered controls and overlong texts look at what the last frame left, so a test plays first and
// checks after. Game statics outlive an app and are reset around each test. Other tests check the
// script parser and the clip names without an app, or run the built program as a child process.
struct Rgb {
    float r = 0, g = 0, b = 0;
};

// Colour without its brightness: lit paint and flat paint of one bus share it.
Rgb chroma(Rgb c) {
    // The floor of 1 keeps black from dividing by zero. A pixel of 200, 100, 100 and its half-lit
    // 100, 50, 50 both give 0.5, 0.25, 0.25.
    const float s = std::max(1.f, c.r + c.g + c.b);
    return {c.r / s, c.g / s, c.b / s};
}
// Sums the channel differences. Between two chroma() results, whose shares add up to about 1, it
// runs from 0 to 2: 0.5, 0.25, 0.25 and 0.4, 0.35, 0.25 are 0.2 apart.
float distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

class Screens : public ::testing::Test {
public:
    // SDL picks its drivers when it is initialised, so the choice has to come before the first app
    // opens.
    static void SetUpTestSuite() { desktop_test::useOffscreenDrivers(); }
    void SetUp() override { resetGameStatics(); }
    void TearDown() override {
        // The app goes first, so the statics are reset with no scene alive.
        app_.reset();
        resetGameStatics();
    }

    // The game as busgame opens it, with the desktop's house ads, on a fresh store.
    void open(int scene) {
        // The old app is destroyed before a new one is built, so two never run side by side. The
        // statics are left alone here: a test that opens again resets them itself.
        app_.reset();
        DesktopApp::Options o = desktop_test::window(scene);
        EngineConfig cfg = desktop_test::gameConfig();
        // The test keeps a share of the ads it hands to the engine, to ask later which card or
        // banner is up.
        cfg.ads = ads_ = std::make_shared<HouseAds>();
        app_ = std::make_unique<DesktopApp>();
        std::string error;
        ASSERT_TRUE(app_->open(o, cfg, error)) << error;
    }
    // Plays a script to its end; its failed expectations fail the test.
    void play(const std::string& script) {
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parseScript(script, steps, error)) << error;
        ScriptPlayer player(*app_, std::move(steps));
        // The cap is 7200 frames, two minutes of game time, so a script that never ends fails the
        // finished() check below instead of hanging the run.
        for (int frame = 0; !player.finished() && frame < 60 * 120; ++frame) {
            // The player gets a turn on both sides of the frame: input goes in ahead of it and
            // results are looked at after it. The step is fixed at 1/60 s, so a wait of 0.3 is
            // about 18 frames on a fast or a slow machine.
            player.beforeFrame(1.f / 60.f);
            app_->frame(1.f / 60.f);
            player.afterFrame();
        }
        EXPECT_TRUE(player.finished());
        // The newest logged error is printed as the reason. The empty case is split off because
        // back() on an empty vector is undefined.
        const auto& errors = app_->engine().log().errors();
        EXPECT_EQ(player.failures(), 0) << (errors.empty() ? std::string() : errors.back());
    }
    Engine& engine() { return app_->engine(); }
    ProgressStore& store() { return engine().store(); }
    GameObject& obj(const std::string& path) {
        // Throws when the path leads nowhere, so the test fails with the path in its message
        // instead of reading through a null pointer.
        GameObject* o = engine().scene()->findPath(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    void grab() {
        // Draws the engine's current render list and copies the picture with its size into px_, w_
        // and h_. Later frames do not update the copy, so it has to be taken again after each
        // play() whose picture matters.
        app_->renderer().draw(engine().renderList());
        ASSERT_TRUE(app_->renderer().readPixels(w_, h_, px_));
    }
    // Needs a grab() first, as the clamp and the index both rest on its size. Points outside the
    // picture take the nearest edge pixel. Pixels are four bytes each, row by row from the top: in
    // a picture 1280 wide, (10, 2) starts at byte (2 * 1280 + 10) * 4 = 10280.
    Rgb at(vec2 p) const {
        const int x = std::clamp(static_cast<int>(p.x), 0, w_ - 1), y = std::clamp(static_cast<int>(p.y), 0, h_ - 1);
        const uint8_t* q = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
        return {float(q[0]), float(q[1]), float(q[2])};
    }
    Rgb mean() const {
        // Sums in double because 1280 by 720 pixels of 255 add up to about 235 million, past the
        // 16.7 million where a float stops holding every whole number. The fourth byte of each
        // pixel is skipped.
        double s[3] = {};
        for (size_t i = 0; i + 3 < px_.size(); i += 4)
            for (int k = 0; k < 3; ++k) s[k] += px_[i + k];
        const double n = static_cast<double>(px_.size() / 4);
        return {float(s[0] / n), float(s[1] / n), float(s[2] / n)};
    }
    // Takes a world point through the camera of the last frame to a pixel of the last grab().
    // Dividing by w gives -1 to 1 on each axis. Height is flipped because it grows upward there
    // and downward in the picture, so (0, 0) lands in the middle and (1, 1) in the top right
    // corner. The point has to lie in front of the camera.
    vec2 project(vec3 world) const {
        const RenderCamera& c = app_->engine().renderList().camera;
        glm::vec4 clip = c.projection * c.view * glm::vec4(world, 1);
        vec2 ndc = vec2(clip) / clip.w;
        return {(ndc.x + 1) * 0.5f * w_, (1 - ndc.y) * 0.5f * h_};
    }
    // Every control a finger could press that the banner, when shown, lies over.
    std::vector<std::string> controlsUnderBanner() {
        std::vector<std::string> out;
        // With no banner, or with a card up, the list is empty whatever the layout, so an empty
        // answer speaks for the layout only while the banner alone is shown.
        if (!ads_->bannerShown() || ads_->card() != HouseAds::Card::None) return out;
        const ScreenRect banner = HouseAds::bannerRect({1280, 720});
        std::function<void(GameObject&)> walk = [&](GameObject& o) {
            // Stops at a hidden object without visiting its children, which cannot be active in
            // the hierarchy either.
            if (!o.activeInHierarchy()) return;
            const Widget* w = o.getComponent<Button>();
            if (!w) w = o.getComponent<Slider>();
            // Controls that are disabled or not interactable take no press, so they may lie under
            // the banner.
            if (w && w->enabled() && w->interactable) {
                const ScreenRect r = UiLayout::rectOf(o, {1280, 720});
                // The comparisons are strict: a control that ends at y 620 does not overlap a
                // banner that starts at 620.
                if (r.max.x > banner.min.x && r.min.x < banner.max.x && r.max.y > banner.min.y &&
                    r.min.y < banner.max.y)
                    out.push_back(o.path());
            }
            for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
        };
        for (auto& root : engine().scene()->roots()) walk(*root);
        return out;
    }
    // Controls that two of overlap, so a finger meant for one may land on the other.
    std::vector<std::string> overlappingControls() {
        std::vector<std::pair<std::string, ScreenRect>> controls;
        // A std::function rather than auto, because the lambda has to call itself by name to go
        // down the tree.
        std::function<void(GameObject&)> walk = [&](GameObject& o) {
            if (!o.activeInHierarchy()) return;
            const Widget* w = o.getComponent<Button>();
            if (!w) w = o.getComponent<Slider>();
            if (w && w->enabled() && w->interactable) controls.push_back({o.path(), UiLayout::rectOf(o, {1280, 720})});
            for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
        };
        for (auto& root : engine().scene()->roots()) walk(*root);
        std::vector<std::string> out;
        // Starting j after i compares each pair once and no control with itself: three controls
        // give 0-1, 0-2 and 1-2.
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const ScreenRect &a = controls[i].second, &b = controls[j].second;
                // Both axes have to overlap. Buttons side by side share a range of y but not of x,
                // so they pass.
                if (a.max.x > b.min.x && a.min.x < b.max.x && a.max.y > b.min.y && a.min.y < b.max.y)
                    out.push_back(controls[i].first + " and " + controls[j].first);
            }
        return out;
    }
    // Texts of the last frame wider than their boxes, measured in the font they are drawn in.
    std::vector<std::string> overflowingTexts() {
        // The atlas and the outcome of its build are static, so the fonts are built at the first
        // call and reused by later ones. The outcome is checked at each call, so a failed build
        // shows in every test that measures text.
        static UiAtlas atlas;
        static const bool built = [] {
            std::string error;
            return atlas.build(error);
        }();
        EXPECT_TRUE(built);
        std::vector<std::string> out;
        // One pixel of slack is allowed: a box from x 100 to 300 takes text up to 201 wide. Only
        // the width is measured, not the height.
        for (const UiRect& u : engine().renderList().ui)
            if (u.kind == UiRect::Kind::Text && !u.text.empty() &&
                atlas.textWidth(u.text, u.font, u.fontSize) > u.max.x - u.min.x + 1)
                out.push_back("\"" + u.text + "\"");
        return out;
    }
    // The object has to carry a Text component, as the pointer is used unchecked.
    std::string text(const std::string& path) { return obj(path).getComponent<Text>()->text; }

    std::unique_ptr<DesktopApp> app_;
    std::shared_ptr<HouseAds> ads_;
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> px_;
};

// Starts from scene 0 with the consent panel up and ends in scene 1. The last wait gives the menu
// about 18 frames to settle before a test looks at it.
const char* const kToMainMenu = R"(
wait 0.3
expect-active /UserConsent/ConsentPanel
tap /UserConsent/ConsentPanel/Card/Ok
wait-scene 1
wait 0.3
)";

TEST(Script, ReadsEveryStepAndNamesTheLineOfABadOne) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(
        parseScript("# a comment\n\nwait 2.0\ntap 640 360\ntap /Canvas/Next\nkey Tab\nhold Left 1.5\n"
                    "hold /Canvas/Door 0.5\ndrag 10 10 /Canvas/X 0.25\nshot a b.png\nexpect-scene 3\n"
                    "wait-scene 5\nexpect-text /Canvas/Cash Cash: $500\nexpect-active /Canvas/Lock off\n",
                    steps, error))
        << error;
    ASSERT_EQ(steps.size(), 12u);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_FLOAT_EQ(steps[0].seconds, 2.f);
    EXPECT_EQ(steps[1].from.at, vec2(640, 360));
    EXPECT_EQ(steps[2].from.path, "/Canvas/Next");
    EXPECT_EQ(steps[3].key, SDLK_TAB);
    EXPECT_EQ(steps[4].key, SDLK_LEFT);
    // The word hold takes a key or a widget path; with a path the key stays 0.
    EXPECT_EQ(steps[5].key, 0);
    EXPECT_EQ(steps[6].to.path, "/Canvas/X");
    EXPECT_EQ(steps[7].text, "a b.png");
    EXPECT_EQ(steps[8].scene, 3);
    // Only the path is split off; the rest of the line is the expected text, with its spaces.
    EXPECT_EQ(steps[10].text, "Cash: $500");
    EXPECT_TRUE(steps[11].negate);

    // Each script is paired with the start of its error message. The nan case differs from the
    // negative one: nan < 0 is false, so a test for negative numbers alone would let it through.
    const std::pair<const char*, const char*> bad[] = {
        {"wait", "line 1: wait takes seconds"},
        {"wait -1", "line 1: wait takes seconds"},
        {"wait nan", "line 1: wait takes seconds"},
        {"\ntap 2000 10", "line 2: tap takes X Y"},
        {"key NoSuchKey", "line 1: key takes one key name"},
        {"hold Left", "line 1: hold takes"},
        {"shot picture.jpg", "line 1: shot takes a file name ending in .png"},
        {"expect-scene 9", "line 1: expect-scene takes 0 to 5"},
        {"expect-text Canvas x", "line 1: expect-text takes a widget path"},
        {"jump 3", "line 1: unknown step 'jump'"},
    };
    for (auto [text, message] : bad) {
        EXPECT_FALSE(parseScript(text, steps, error)) << text;
        // rfind from position 0 can match only at the very start, so the message has to begin with
        // the expected words and may go on after them.
        EXPECT_EQ(error.rfind(message, 0), 0u) << text << ": " << error;
    }
}

// Every clip a scene or prefab names is one the sound maker can make.
TEST(Content, EveryClipNameTheScenesUseMakesASound) {
    std::set<std::string> names;
    // The flag tells whether a value sits under a key with "clip" in its name. Arrays hand it on
    // to their elements, while an object sets it afresh for each key: {"clips": ["a", "b"]} gives
    // both names, {"clip": {"name": "a"}} gives none.
    std::function<void(const nlohmann::json&, bool)> walk = [&](const nlohmann::json& j, bool clipKey) {
        if (j.is_string() && clipKey) names.insert(j.get<std::string>());
        if (j.is_array())
            for (auto& e : j) walk(e, clipKey);
        // An animator's clips are animations, not sounds.
        if (j.is_object() && !(j.contains("type") && j["type"] == "Animator"))
            for (auto& [k, v] : j.items()) {
                std::string lower = k;
                for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                walk(v, lower.find("clip") != std::string::npos);
            }
    };
    const fs::path content = ContentReader::contentDir();
    for (const char* dir : {"scenes", "prefabs"})
        for (auto& f : fs::directory_iterator(content / dir)) {
            std::ifstream in(f.path());
            // The last two arguments make the parser throw on malformed JSON and skip comments, so
            // a broken file fails the test instead of adding no names.
            walk(nlohmann::json::parse(in, nullptr, true, true), false);
        }
    EXPECT_TRUE(names.count("button_press")) << "the garage's and the map's click";
    // Guards the loop below, which would pass without checking anything if the walk found no
    // names.
    EXPECT_GT(names.size(), 10u);
    for (const std::string& n : names) {
        std::vector<float> samples;
        EXPECT_TRUE(ClipSynth::make(n, samples)) << n;
    }
}

TEST_F(Screens, TheRealChainFromConsentToTheResultPanel) {
    open(0);
    play(kToMainMenu);
    // The daily reward: day 1's bus is owned already, so it says and pays its worth.
    EXPECT_EQ(text("/Canvas/DailyReward/Card/Day"), "Day 1: $500 (you have bus 1 already)");
    EXPECT_TRUE(controlsUnderBanner().empty());
    EXPECT_EQ(overflowingTexts(), std::vector<std::string>{});
    play("tap /Canvas/DailyReward/Card/Claim\nwait 0.3\nexpect-active /Canvas/RewardGiven\n");
    EXPECT_EQ(text("/Canvas/RewardGiven/Card/Message"), "You own bus 1 already: you got $500 instead!");
    EXPECT_EQ(store().getInt("Cash"), 500);
    EXPECT_EQ(overflowingTexts(), std::vector<std::string>{});
    // Every screen of the menu, each help page among them: no control under the banner or on
    // another, and every text inside its box.
    for (const char* s :
         {"tap /Canvas/RewardGiven/Card/Ok\nwait 0.3\n", "tap /Canvas/MainPanel/Help\nwait 0.3\n",
          "tap /Canvas/HelpPanel/Next\nwait 0.3\nexpect-text /Canvas/HelpPanel/PageCounter Page 2 of 4\n",
          "tap /Canvas/HelpPanel/Next\nwait 0.3\n", "tap /Canvas/HelpPanel/Next\nwait 0.3\n",
          "tap /Canvas/HelpPanel/Close\nwait 0.3\ntap /Canvas/MainPanel/Exit\nwait 0.3\n"}) {
        // Each script starts on the screen the one before it left, so the order matters: three
        // taps on Next go from help page 1 to page 4. The last script leaves the exit dialogue
        // open for the checks after the loop.
        play(s);
        EXPECT_EQ(controlsUnderBanner(), std::vector<std::string>{}) << s;
        EXPECT_EQ(overlappingControls(), std::vector<std::string>{}) << s;
        EXPECT_EQ(overflowingTexts(), std::vector<std::string>{}) << s;
    }
    // The first Exit of a launch shows one interstitial; the next shows none.
    EXPECT_EQ(ads_->card(), HouseAds::Card::Interstitial);
    // The card is closed by a tap at the centre of closeRect, cut to whole pixels, in the same
    // 1280 by 720 layout the scans use. The dialogue is then refused and Exit tapped a second
    // time.
    play("wait 3.2\ntap " + std::to_string(int(HouseAds::closeRect({1280, 720}).center().x)) + " " +
         std::to_string(int(HouseAds::closeRect({1280, 720}).center().y)) +
         "\nwait 0.2\ntap /Canvas/ExitDialogue/Card/Exit_No\nwait 0.2\ntap /Canvas/MainPanel/Exit\nwait 0.2\n");
    EXPECT_EQ(ads_->card(), HouseAds::Card::None);
    play("tap /Canvas/ExitDialogue/Card/Exit_No\nwait 0.2\ntap /Canvas/MainPanel/Play\nwait 0.5\nexpect-scene 2\n");
    EXPECT_TRUE(controlsUnderBanner().empty());
    EXPECT_EQ(overlappingControls(), std::vector<std::string>{});
    EXPECT_EQ(text("/Canvas/Price"), "Owned");
    EXPECT_EQ(text("/Canvas/Cash"), "Cash: $500");
    // Each padlock is its own bus's; buying without the cash says so.
    play(
        "tap /Canvas/Slots/Slot2\nwait 0.2\nexpect-active /Canvas/Slots/Slot0/Lock off\n"
        "expect-active /Canvas/Slots/Slot2/Lock\nexpect-active /Canvas/Slots/Slot2/Selected\n"
        "expect-text /Canvas/Price Price: $5000\ntap /Canvas/Buy\nwait 0.2\n"
        "expect-text /Canvas/Message Not enough cash: this bus costs $5000, you have $500.\n"
        "wait 0.1\n");
    EXPECT_EQ(overflowingTexts(), std::vector<std::string>{});
    play("tap /Canvas/Slots/Slot0\nwait 0.2\ntap /Canvas/Next\nwait 0.5\nexpect-scene 3\n");
    EXPECT_TRUE(controlsUnderBanner().empty());
    // The map: a tap on a locked marker changes no marker and not the choice.
    std::vector<std::string> looks;
    // The sprite names are noted before the tap on the locked marker and compared with all twenty
    // after it.
    for (int i = 0; i < 20; ++i)
        looks.push_back(obj("/map/" + std::to_string(i)).getComponent<SpriteRenderer>()->sprite.name);
    EXPECT_EQ(looks[0], "marker_active_0");
    EXPECT_EQ(looks[1], "marker_rewarded_1");
    EXPECT_EQ(looks[5], "marker_locked_5");
    // Twenty markers have 19 gaps, and 19 * 3 = 57.
    EXPECT_EQ(obj("/map/Path").childCount(), 57u) << "three dots from each marker to the next";
    play(
        "tap /map/5\nwait 0.3\nexpect-active /Canvas/Dialogues/Locked\ntap /Canvas/Dialogues/Locked/Cancel\nwait 0.3\n"
        "expect-active /map/0/Highlight\nexpect-text /Canvas/LevelNo LEVEL : 1\n");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(obj("/map/" + std::to_string(i)).getComponent<SpriteRenderer>()->sprite.name,
                  looks[static_cast<size_t>(i)]);
    EXPECT_EQ(obj("/Canvas/Objective/Bus").getComponent<Image>()->sprite.name, "bus_0");
    // Next still plays the level on the card.
    // The speedometer says its unit and the gear: R once the lever is in reverse.
    play(
        "tap /Canvas/Next\nwait-scene 5\nwait 0.5\nexpect-text /Canvas/Controls/Driving/SpeedText/Unit km/h\n"
        "expect-text /Canvas/Controls/Driving/SpeedText/Gear D\nkey Tab\nwait 0.3\n"
        "expect-text /Canvas/Controls/Driving/SpeedText/Gear R\nkey Tab\nwait 0.3\n");
    EXPECT_EQ(controlsUnderBanner(), std::vector<std::string>{});

    // The level's end, as the last door closing brings it: the panel says what was paid, and
    // after the video what the video paid too.
    engine().scene()->findPath("/EventHandling")->getComponent<GameManager>()->ActivePanel(1);
    // The $500 of the daily reward plus $5000 for the level makes $5500.
    play(
        "wait 0.2\nexpect-text /Canvas/Dialogues/Complete/Earnings Earned: $5000    Cash: $5500\n"
        "expect-text /Canvas/Dialogues/Complete/Time/Caption Time taken\n"
        "expect-active /Canvas/Dialogues/Gift\n");
    EXPECT_EQ(overflowingTexts(), std::vector<std::string>{});
    play("tap /Canvas/Dialogues/Complete/DoubleCash\nwait 5.5\n");
    EXPECT_EQ(store().getString("BusUpgrade0"), "Upgraded") << "the gift is the bus in use's upgrade";
    const vec2 close = HouseAds::closeRect({1280, 720}).center();
    // Once the video's card is closed the level has paid twice: earnings go from $5000 to $10000
    // and cash from $5500 to $10500.
    play("tap " + std::to_string(int(close.x)) + " " + std::to_string(int(close.y)) +
         "\nwait 0.3\nexpect-text /Canvas/Dialogues/Complete/Earnings Earned: $10000 (doubled)    Cash: $10500\n");
    EXPECT_EQ(store().getInt("Cash"), 10500);
}

// The first frame of the level after the map is lit as the level loaded on its own.
TEST_F(Screens, ALevelEnteredFromTheMapLooksAsItDoesLoadedDirectly) {
    open(5);
    // 0.02 s is little more than one frame, so the level is caught just after loading, as
    // wait-scene catches it on the way through the map.
    play("wait 0.02\n");
    grab();
    const Rgb direct = mean();
    // Without this the second run could start from what the first left in the statics, and the
    // pictures could differ for that reason alone.
    resetGameStatics();
    open(3);
    play("wait 0.3\ntap /Canvas/Next\nwait-scene 5\n");
    grab();
    const Rgb viaMap = mean();
    // The margin is 5 percent of the direct picture's own channel: a mean of 120 allows 114 to
    // 126.
    for (auto [a, b] : {std::pair{direct.r, viaMap.r}, {direct.g, viaMap.g}, {direct.b, viaMap.b}})
        EXPECT_NEAR(b, a, a * 0.05f) << "direct " << direct.r << "," << direct.g << "," << direct.b << " via the map "
                                     << viaMap.r << "," << viaMap.g << "," << viaMap.b;
}

// Each bus, stock and upgraded: its garage picture and its paint in play are one colour, and
// no other bus's.
TEST_F(Screens, EveryBusDrivesInThePaintTheGaragePicturesItIn) {
    // Both lists grow by one in each round, stock buses first, so index 7 is bus 2 upgraded in
    // both.
    std::vector<Rgb> garage, road;
    for (bool upgraded : {false, true})
        for (int bus = 0; bus < 5; ++bus) {
            resetGameStatics();
            open(2);
            // All five buses are marked as bought, and upgraded in the second half, before the
            // first script runs, so any slot can be chosen and taken on to the map.
            for (int i = 0; i < 5; ++i) {
                store().setString("Bus" + std::to_string(i), "Purchased");
                if (upgraded) store().setString("BusUpgrade" + std::to_string(i), "Upgraded");
            }
            play("wait 0.1\ntap /Canvas/Slots/Slot" + std::to_string(bus) + "\nwait 0.3\n");
            grab();
            // The picture keeps the bus's proportions (2.6 : 1) in its rectangle: low on its
            // side, clear of windows and stripes, between the wheels.
            const ScreenRect pic = UiLayout::rectOf(obj("/Canvas/BusImage"), {1280, 720});
            // The tighter side of the rectangle sets the size. In one of 520 by 300 the width
            // decides: min(520, 780) = 520, and the height is 520 / 2.6 = 200.
            const float bw = std::min(pic.size().x, pic.size().y * 2.6f), bh = bw / 2.6f;
            // Samples 72 percent of the way down the picture, which is 22 percent of its height
            // below the centre: 44 pixels for a height of 200.
            garage.push_back(chroma(at({pic.center().x, pic.center().y - bh * 0.5f + bh * 0.72f})));
            play("tap /Canvas/Next\nwait-scene 3\nwait 0.2\n");
            // The level card shows the bus chosen, as it is.
            EXPECT_EQ(obj("/Canvas/Objective/Bus").getComponent<Image>()->sprite.name,
                      "bus_" + std::to_string(bus) + (upgraded ? "_upgraded" : ""));
            play("tap /Canvas/Next\nwait-scene 5\nwait 0.5\n");
            grab();
            GameObject* shell = engine().scene()->findWithTag("Bus")->findChild("Shell");
            ASSERT_TRUE(shell);
            // Relies on the grab() above for the picture and its size. The sample point is 0.6
            // above the shell's position.
            road.push_back(chroma(at(project(shell->position() + vec3(0, 0.6f, 0)))));
        }
    for (size_t i = 0; i < garage.size(); ++i) {
        float nearestOther = 1e9f;
        // The other nine pictures include the same bus in its other state, so stock and upgraded
        // paint have to be told apart too.
        for (size_t j = 0; j < garage.size(); ++j)
            if (j != i) nearestOther = std::min(nearestOther, distance(road[i], garage[j]));
        EXPECT_LT(distance(road[i], garage[i]), 0.12f)
            << "bus " << i % 5 << (i >= 5 ? " upgraded" : "") << ": garage " << garage[i].r << "," << garage[i].g << ","
            << garage[i].b << " road " << road[i].r << "," << road[i].g << "," << road[i].b;
        // Being under 0.12 is not enough by itself: a road colour 0.08 from its own picture but
        // 0.05 from another bus's fails here.
        EXPECT_LT(distance(road[i], garage[i]), nearestOther) << "bus " << i % 5 << (i >= 5 ? " upgraded" : "");
    }
}

TEST(ScriptRun, TheProgramPlaysAScriptAndItsExitStatusSaysWhetherEveryCheckHeld) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("busgame-script-" + std::to_string(getpid()));
    // Clears anything left under the same name, so the checks for a.png and progress.db cannot
    // pass on old files.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of the statement, so the script is fully on
    // disk before the program reads it.
    std::ofstream(dir / "good.txt") << "wait 0.3\nexpect-scene 0\nexpect-active /UserConsent/ConsentPanel\nshot "
                                    << (dir / "a.png").string() << "\n";
    std::ofstream(dir / "bad.txt") << "wait 0.1\nexpect-scene 3\n";
    std::ofstream(dir / "typo.txt") << "wait 0.1\ntapp 3 4\n";
    auto run = [&](const char* script, std::string& out) {
        // The variables in front of the command apply to the child alone. Leak detection is off
        // because a leak report would change the exit status being tested. popen() reads only
        // standard output, so 2>&1 brings the error messages in as well.
        const std::string cmd =
            std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ") + BUSGAME_BIN +
            " --script " + (dir / script).string() + " --data " + (dir / "data").string() + " 2>&1";
        out.clear();
        int rc = -1;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[512];
            while (fgets(buf, sizeof buf, p)) out += buf;
            rc = pclose(p);
        }
        // pclose() returns a wait status, not the exit code, which WEXITSTATUS takes out of it. A
        // program that was killed, or a popen() that failed and left rc at -1, gives -1, which
        // none of the checks below accept.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    std::string out;
    EXPECT_EQ(run("good.txt", out), 0) << out;
    EXPECT_TRUE(fs::exists(dir / "a.png"));
    EXPECT_TRUE(fs::exists(dir / "data" / "progress.db")) << "the progress went to --data";
    EXPECT_EQ(run("bad.txt", out), 1) << out;
    EXPECT_NE(out.find("Script line 2: expected scene 3, scene 0 is on show"), std::string::npos) << out;
    // A script that cannot be parsed ends in 2, apart from the 1 of a script that ran with a
    // failed check.
    EXPECT_EQ(run("typo.txt", out), 2) << out;
    EXPECT_NE(out.find("line 2: unknown step 'tapp'"), std::string::npos) << out;
    fs::remove_all(dir);
}

}  // namespace
