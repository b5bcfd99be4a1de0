/*
 * Covers the colour text parser, the choice and paint of the player's bus, the weather of each
 * layout, particle playback and a spinning prop. Most tests write a scene as JSON, load it through
 * a headless Harness, step some frames and read objects and components back by path. Static game
 * state outlives a Harness, so the tests that depend on the level reset it first. The level and
 * the stored bus choice go in before load(), because the weather is already settled when load()
 * returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "level/MotorController.h"
#include "level/VehicleControls.h"
#include "menus/StringEx.h"
#include "platform/media/Material.h"
#include "platform/media/ParticleSystem.h"
#include "platform/media/RenderSettings.h"
#include "platform/services/ProgressStore.h"
#include "route/Animations.h"
#include "route/VehicleManager.h"
#include "route/WeatherHandling.h"
#include "tests/route/TrafficScene.h"

using namespace traffic_scene;

namespace {

// The tolerance only absorbs float rounding. One step of an 8-bit channel is 1/255, about 0.004,
// so a colour that is off by a single step still fails.
void expectColor(Color got, Color want) {
    EXPECT_NEAR(got.r, want.r, 1e-6f);
    EXPECT_NEAR(got.g, want.g, 1e-6f);
    EXPECT_NEAR(got.b, want.b, 1e-6f);
    EXPECT_NEAR(got.a, want.a, 1e-6f);
}

// ---- colour texts ------------------------------------------------------------------------------

TEST(WorldStringExTest, HexadecimalTextsBecomeColours) {
    Log log;
    log.setEcho(false);
    // Six digits get alpha 1. The other lengths are read as one 32-bit number, red in the top byte
    // and alpha in the lowest: FFF is 0x00000FFF, so blue is 0x0F = 15 and alpha 0xFF, which is 1.
    const std::pair<const char*, Color> cases[] = {
        {"#FF8000", {1, 128 / 255.f, 0, 1}},
        {"FF8000FF", {1, 128 / 255.f, 0, 1}},
        {"00000080", {0, 0, 0, 128 / 255.f}},
        {"#ffc0cb", {1, 192 / 255.f, 203 / 255.f, 1}},
        {"FFF", {0, 0, 15 / 255.f, 1}},             // one number, 0x00000FFF
        {"#000000000080", {0, 0, 0, 128 / 255.f}},  // leading zeros still fit 32 bits
    };
    for (auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        expectColor(StringEx::ToColor(text, log), want);
    }
    // One log serves all the cases, so this catches an error line from any of them.
    EXPECT_TRUE(log.errors().empty());
}

TEST(WorldStringExTest, TextThatIsNotHexadecimalGivesMagentaAndOneErrorLine) {
    // 123456789 has nine significant digits and overflows 32 bits, while the zero-padded text in
    // the test above fits. The leading space and the 0x prefix are here because strtoul in base 16
    // would accept both.
    for (const char* text : {"", "#", "orange", "#12345G", "123456789", " FF8000", "0xFF8000"}) {
        SCOPED_TRACE(text);
        // A new log for each text, so that the count below belongs to this text alone.
        Log log;
        log.setEcho(false);
        expectColor(StringEx::ToColor(text, log), StringEx::kFallback);
        // Must be an ASSERT: the next line reads errors()[0], which does not exist if nothing was
        // logged.
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("'" + std::string(text) + "'"), std::string::npos) << log.errors()[0];
    }
}

// ---- the player's bus ----------------------------------------------------------------------------

// Five hidden bus models on one route, each with its own paint and side materials; the level
// scripts come first in the file, so the bus must be shown before their start.
std::string busScene() {
    // Each pass adds two materials, one bus, one upgrade entry and one reference, so entry i of
    // "buses" and entry i of "upgrade" describe the same bus.
    Json materials = Json::array(), buses = Json::array(), upgrades = Json::array(), refs = Json::array();
    for (int i = 0; i < 5; ++i) {
        std::string n = std::to_string(i);
        materials.push_back(object("Paint" + n, {{"components", Json::array({{{"type", "Material"}}})}}));
        materials.push_back(object("Side" + n, {{"components", Json::array({{{"type", "Material"}}})}}));
        buses.push_back(hidden(
            "Bus" + n, {{"tag", "Bus"},
                        {"components", Json::array({{{"type", "MotorController"}, {"path", "/Route:RoutePath"}}})}}));
        // The bus number is the last hexadecimal digit of both colours and the end of both texture
        // names, so paint taken from another bus's entry shows up as a mismatch. The keys must
        // keep their spelling, as the loader refuses unknown upgrade fields.
        upgrades.push_back({{"orignalColor", "#10203" + n},
                            {"_hexColor", "#F0E0D" + n},
                            {"ColorChangeMat", "/Materials/Paint" + n + ":Material"},
                            {"TextureChangeMat", "/Materials/Side" + n + ":Material"},
                            {"sideTexture", "side_sport" + n},
                            {"orginalSideTexture", "side_stock" + n}});
        refs.push_back("/Buses/Bus" + n);
    }
    // There is one position for each layout 0 to 9, ten units apart, and the route runs 200 units
    // along z, well past the last position at 90.
    return route_scene::sceneText({
        object("EventHandling", {{"components", Json::array({{{"type", "VehicleControls"}}})}}),
        object("Route", {{"components", Json::array({{{"type", "RoutePath"}, {"points", {{0, 0, 0}, {0, 0, 200}}}}})}}),
        object("Materials", {{"children", materials}}),
        object("Buses", {{"children", buses}}),
        object("Spawn", {{"components", Json::array({{{"type", "VehicleManager"},
                                                      {"positions", {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
                                                      {"buses", refs},
                                                      {"upgrade", upgrades}}})}}),
    });
}

TEST(WorldBusTest, ChosenBusShowsStockOrUpgradePaintAndStartsAtItsLayoutsPosition) {
    struct Case {
        const char* what;
        int bus;          // -1: "Bus" never written
        const char* key;  // a "BusUpgrade" key to write
        const char* value;
        int level;
        int shown;
        bool upgraded;
    };
    // Only the exact text "Upgraded" under the shown bus's own key counts: "upgraded" leaves bus 2
    // in stock paint, and BusUpgrade2 changes nothing for bus 4.
    const Case cases[] = {
        {"fresh installation", -1, nullptr, nullptr, 0, 0, false},
        {"bus 2 upgraded", 2, "BusUpgrade2", "Upgraded", 9, 2, true},
        {"bus 2, other text", 2, "BusUpgrade2", "upgraded", 3, 2, false},
        {"bus 4, another bus upgraded", 4, "BusUpgrade2", "Upgraded", 5, 4, false},
        {"bus 0 upgraded by the rate-us offer", 0, "BusUpgrade0", "Upgraded", 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The level is set after the reset so that the reset cannot undo it, and before the load
        // that uses it.
        route_scene::resetStatics();
        LevelSelection::current_level = c.level;
        Harness h;
        // For -1 the key stays unwritten, so the row tests the default for a missing key rather
        // than a stored 0.
        if (c.bus >= 0) h.engine().store().setInt("Bus", c.bus);
        if (c.key) h.engine().store().setString(c.key, c.value);
        ASSERT_TRUE(h.load(busScene()));
        h.frames(1);
        // The streamed part runs only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();

        const std::string n = std::to_string(c.shown);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(h.obj("/Buses/Bus" + std::to_string(i)).activeSelf(), i == c.shown);
        // The level scripts found it by its tag when they started.
        EXPECT_EQ(h.comp<VehicleControls>("/EventHandling").elevated_bus.get(), &h.obj("/Buses/Bus" + n));
        const float d = c.shown;
        // Each channel is a hexadecimal pair over 255. Bus 2 upgraded is F0 E0 D2, or 240, 224 and
        // 210; in stock paint it is 10 20 32, or 16, 32 and 50.
        expectColor(h.comp<Material>("/Materials/Paint" + n).color,
                    c.upgraded ? Color{240 / 255.f, 224 / 255.f, (208 + d) / 255.f, 1}
                               : Color{16 / 255.f, 32 / 255.f, (48 + d) / 255.f, 1});
        EXPECT_EQ(h.comp<Material>("/Materials/Side" + n).mainTexture.name,
                  (c.upgraded ? "side_sport" : "side_stock") + n);
        // The next bus's paint must still have the default colour, which shows that only the
        // chosen bus is painted. The modulo wraps bus 4 round to bus 0.
        expectColor(h.comp<Material>("/Materials/Paint" + std::to_string((c.shown + 1) % 5)).color, Color{});
        // Level 9 picks the tenth position, so the bus must stand at z = 90.
        EXPECT_NEAR(h.obj("/Buses/Bus" + n).position().z, 10.f * c.level, 1e-3f);
    }
}

TEST(WorldBusTest, BrokenBusDataIsReportedAndNothingBreaks) {
    {
        SCOPED_TRACE("no such bus");
        route_scene::resetStatics();
        Harness h;
        // The scene has buses 0 to 4. A number past them must leave all five hidden and log an
        // error, not fall back to bus 0.
        h.engine().store().setInt("Bus", 7);
        ASSERT_TRUE(h.load(busScene()));
        h.frames(3);
        EXPECT_TRUE(h.engine().log().contains("VehicleManager: bus 7 has no model"));
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(h.obj("/Buses/Bus" + std::to_string(i)).activeSelf());
    }
    {
        SCOPED_TRACE("colour text that is no colour");
        route_scene::resetStatics();
        Harness h;
        std::string scene = busScene();
        // This is bus 0's stock colour. Nothing is stored, so bus 0 is shown in stock paint and
        // the bad text is the one that gets parsed.
        scene.replace(scene.find("#102030"), 7, "navy");
        ASSERT_TRUE(h.load(scene));
        h.frames(1);
        expectColor(h.comp<Material>("/Materials/Paint0").color, StringEx::kFallback);
        EXPECT_TRUE(h.engine().log().contains("'navy' is not a hexadecimal colour"));
    }
    {
        SCOPED_TRACE("unknown upgrade field");
        Harness h;
        std::string scene = busScene();
        // The 13 characters include both quotes, so the match is the key itself, and only in the
        // first upgrade entry.
        scene.replace(scene.find("\"sideTexture\""), 13, "\"sideTex\"");
        // Goes to the scene loader directly, because Harness::load() would fail the test when the
        // scene is refused, and here refusal is the expected result.
        EXPECT_FALSE(h.engine().scenes().loadFromText(scene, "fixture.json", 5));
        EXPECT_TRUE(h.engine().log().contains("unknown upgrade field 'sideTex'"));
    }
}

// ---- weather ----------------------------------------------------------------------------------

// The snow object comes after the weather script in the file, as nothing orders them.
std::string weatherScene() {
    // Sky 0 is Day and sky 1 is Dusk, the order in which skybox_material lists them.
    return route_scene::sceneText({
        object(
            "Skies",
            {{"children",
              {object("Day", {{"components", Json::array({{{"type", "Material"}, {"mainTexture", "sky_day"}}})}}),
               object("Dusk", {{"components", Json::array({{{"type", "Material"}, {"mainTexture", "sky_dusk"}}})}})}}}),
        object("Rain", {{"components", Json::array({{{"type", "ParticleSystem"}, {"effect", "rain"}}})}}),
        object("Weather",
               {{"components", Json::array({{{"type", "WeatherHandling"},
                                             {"skybox_material", {"/Skies/Day:Material", "/Skies/Dusk:Material"}},
                                             {"rain_particles", "/Rain"}}})}}),
        object("Snow", {{"tag", "Snow_Particle"},
                        {"components", Json::array({{{"type", "ParticleSystem"}, {"effect", "snow"}}})}}),
    });
}

TEST(WorldWeatherTest, EveryLayoutGetsItsSkyRainAndSnow) {
    struct Case {
        int level;
        const char* sky;
        bool rain, snow;
    };
    // Levels 0 to 8 repeat every four: snow, dry, rain, dry, with Day for snow and rain and Dusk
    // for dry. Level 9 breaks the cycle, which would make it dry, with Day and rain. Levels 10 and
    // -1 lie outside the layouts and get Dusk with neither.
    const Case cases[] = {
        {0, "Day", false, true}, {1, "Dusk", false, false}, {2, "Day", true, false},    {3, "Dusk", false, false},
        {4, "Day", false, true}, {5, "Dusk", false, false}, {6, "Day", true, false},    {7, "Dusk", false, false},
        {8, "Day", false, true}, {9, "Day", true, false},   {10, "Dusk", false, false}, {-1, "Dusk", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        route_scene::resetStatics();
        LevelSelection::current_level = c.level;
        Harness h;
        ASSERT_TRUE(h.load(weatherScene()));
        // Set when the scene is created, before any start or frame, and fixed from then on.
        for (int frames : {0, 2}) {
            SCOPED_TRACE(frames ? "after two frames" : "right after the load");
            // frames(0) steps nothing, so the first pass sees the scene exactly as load() left it.
            h.frames(frames);
            EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
            auto settings = h.scene().findObjectsOfType<RenderSettings>();
            // Exactly one may exist, also after two frames, and the ASSERT guards the settings[0]
            // that follows.
            ASSERT_EQ(settings.size(), 1u);
            // Compared by address: the skybox has to be the scene's own material, not an equal
            // copy.
            EXPECT_EQ(settings[0]->skybox.get(), &h.comp<Material>(std::string("/Skies/") + c.sky));
            EXPECT_EQ(h.obj("/Rain").activeSelf(), c.rain);
            EXPECT_EQ(h.obj("/Snow").activeSelf(), c.snow);
            EXPECT_EQ(h.comp<ParticleSystem>("/Rain").isPlaying(), c.rain);
            EXPECT_EQ(h.comp<ParticleSystem>("/Snow").isPlaying(), c.snow);
        }
    }
}

TEST(WorldWeatherTest, SceneWithoutSnowOrSkiesSaysSo) {
    route_scene::resetStatics();
    // By the table above, level 8 wants sky 0 and snow, the two things this scene lacks. The load
    // still succeeds and each gap is only logged.
    LevelSelection::current_level = 8;
    Harness h;
    ASSERT_TRUE(h.load(route_scene::sceneText(Json::array({object(
        "Weather",
        {{"components", Json::array({{{"type", "WeatherHandling"}, {"skybox_material", Json::array()}}})}})}))));
    h.frames(2);
    EXPECT_TRUE(h.engine().log().contains("skybox_material has no sky 0"));
    EXPECT_TRUE(h.engine().log().contains("no active object tagged \"Snow_Particle\""));
}

// ---- effects and props -----------------------------------------------------------------------

TEST(WorldParticleTest, PlaysWhileShownAndCountsScaledTime) {
    Harness h;
    ASSERT_TRUE(h.load(route_scene::sceneText(
        {object("Rain", {{"components", Json::array({{{"type", "ParticleSystem"}, {"effect", "rain"}}})}}),
         object("Sparks", {{"components", Json::array({{{"type", "ParticleSystem"}, {"playOnAwake", false}}})}})})));
    auto& rain = h.comp<ParticleSystem>("/Rain");
    auto& sparks = h.comp<ParticleSystem>("/Sparks");
    EXPECT_TRUE(rain.isPlaying());
    EXPECT_FALSE(sparks.isPlaying());
    h.seconds(1);
    // The slack is a little more than one frame, 1/60 s or about 0.017.
    EXPECT_NEAR(rain.time(), 1.f, 0.02f);
    // At time scale 0 the ten frames still run, but they must add nothing to the effect's time.
    h.engine().setTimeScale(0);
    h.frames(10);
    EXPECT_NEAR(rain.time(), 1.f, 0.02f);
    h.engine().setTimeScale(1);
    // Hiding stops the effect and puts its time back to 0, and showing it again starts it without
    // a call to play().
    h.obj("/Rain").setActive(false);
    EXPECT_FALSE(rain.isPlaying());
    EXPECT_EQ(rain.time(), 0.f);
    h.obj("/Rain").setActive(true);
    EXPECT_TRUE(rain.isPlaying());
    // With playOnAwake false, being shown is not enough and the effect waits for play().
    sparks.play();
    EXPECT_TRUE(sparks.isPlaying());
    sparks.stop();
    EXPECT_FALSE(sparks.isPlaying());
}

TEST(WorldPropTest, SpinsOneDegreeAFrameAboutTheWorldsForwardAxis) {
    Harness h;
    ASSERT_TRUE(h.load(route_scene::sceneText(Json::array(
        {object("Fan", {{"rotation", {30, 0, 0}}, {"components", Json::array({{{"type", "Animations"}}})}})}))));
    const quat start = h.obj("/Fan").rotation();
    // The two runs last 1.5 s and 0.375 s but have 45 frames each, so only a turn counted per
    // frame adds up to 90 degrees.
    h.frames(45, 1.f / 30);  // per frame, whatever the frame time
    h.frames(45, 1.f / 120);
    // Multiplying on the left turns about the world's axis. On the right it would turn about the
    // fan's own axis, which the 30 degree tilt has moved.
    const quat want = glm::angleAxis(glm::radians(90.f), kForward) * start;
    // A quaternion and its negative are the same rotation, hence the absolute value; a dot product
    // of 1 means the rotations agree.
    EXPECT_NEAR(std::abs(glm::dot(h.obj("/Fan").rotation(), want)), 1.f, 1e-5f);
}

}  // namespace
