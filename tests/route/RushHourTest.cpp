/*
 * Compares the calm group of levels, mode 0, with the rush-hour group, mode 10, in three steps.
 * Small built scenes check that GroupOnly shows objects in their own group and that
 * WeatherHandling reads its list by global level, which is layout plus mode. The last part loads
 * the real gameplay scene twice for each layout, reduces each run to a Seen record through
 * seeLevel() and compares the two. LevelSelection is static, so it must be set after
 * resetStatics() and before the load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level/TimeSystem.h"
#include "menus/LevelSelection.h"
#include "platform/media/Material.h"
#include "platform/media/ParticleSystem.h"
#include "platform/media/RenderSettings.h"
#include "route/Animations.h"
#include "route/CrossingSetting.h"
#include "route/GroupOnly.h"
#include "route/TutorialHandling.h"
#include "route/WeatherHandling.h"
#include "tests/route/RouteScene.h"

using namespace route_scene;

namespace {

// ---- objects of one group only ----------------------------------------------------------------

// A hidden layout, as the gameplay scene authors its ten, with a spinning prop in each group.
std::string groupScene(int oddMode = 10) {
    // The spinning prop is a witness: any frame in which its script runs leaves a rotation behind.
    auto spinner = [](const std::string& name) {
        return object(name, {{"components", Json::array({{{"type", "Animations"}}})}});
    };
    auto only = [&](const std::string& name, int mode) {
        return object(name, {{"components", Json::array({{{"type", "GroupOnly"}, {"mode", mode}}})},
                             {"children", Json::array({spinner("Prop")})}});
    };
    // The layout starts hidden, so the objects below it come to life when a test activates it.
    // With the default oddMode "Odd" is simply a second rush-hour object.
    return sceneText(Json::array({hidden("Layout", {{"children", Json::array({only("Rush", 10), only("Calm", 0),
                                                                               only("Odd", oddMode), spinner("Always")})}})}));
}

bool spun(const GameObject& o) { return std::abs(o.localRotation().w) < 0.99999f; }

TEST(GroupOnlyTest, ShowsItsObjectOnlyInItsGroupAndNothingUnderItRunsInTheOther) {
    for (int mode : {0, 10}) {
        SCOPED_TRACE(mode);
        resetStatics();
        LevelSelection::mode = mode;
        Harness h;
        ASSERT_TRUE(h.load(groupScene()));
        h.obj("/Layout").setActive(true);  // the level controller shows the chosen layout
        h.frames(3);
        EXPECT_EQ(h.obj("/Layout/Rush").activeSelf(), mode == 10);
        EXPECT_EQ(h.obj("/Layout/Calm").activeSelf(), mode == 0);
        EXPECT_TRUE(h.obj("/Layout/Always").activeInHierarchy());
        EXPECT_TRUE(spun(h.obj("/Layout/Always"))) << "the prop beside them spins";
        for (const char* path : {"/Layout/Rush/Prop", "/Layout/Calm/Prop"}) {
            // True when the path belongs to the current group. For Calm the first comparison is
            // false, so the result is true at mode 0 and false at mode 10.
            const bool mine = (std::string(path) == "/Layout/Rush/Prop") == (mode == 10);
            // A prop in the other group must not have turned at all: hiding its parent after a
            // first frame of spinning would be too late.
            EXPECT_EQ(spun(h.obj(path)), mine) << path << " ran in the other group";
        }
        EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
    }
}

TEST(GroupOnlyTest, AModeOfNeitherGroupHidesItAndSaysSo) {
    resetStatics();
    LevelSelection::mode = 10;
    Harness h;
    // Mode 5 matches neither group. Loading still succeeds; the complaint comes once the object
    // starts.
    ASSERT_TRUE(h.load(groupScene(5)));
    h.obj("/Layout").setActive(true);
    h.frames(1);
    EXPECT_FALSE(h.obj("/Layout/Odd").activeSelf());
    EXPECT_TRUE(h.engine().log().contains("GroupOnly '/Layout/Odd': mode must be 0 or 10, got 5"));
}

// ---- weather by global level ------------------------------------------------------------------

TEST(WeatherListTest, EntriesReadAsSkyAndFall) {
    struct Row {
        const char* text;
        bool ok;
        int sky;
        bool rain, snow;
        float density;
    };
    // An entry is a sky word, an optional "heavy" and a fall, in lower case. Extra spaces are
    // accepted, "heavy" needs rain or snow after it, and nothing may follow the fall. Rows that
    // must fail leave out the remaining fields, which are not read for them.
    const Row rows[] = {
        {"day clear", true, 0, false, false, 1},
        {"dusk rain", true, 1, true, false, 1},
        {"day snow", true, 0, false, true, 1},
        {"dusk heavy snow", true, 1, false, true, WeatherHandling::kHeavy},
        {"day  heavy rain", true, 0, true, false, WeatherHandling::kHeavy},
        {"heavy clear", false},
        {"day heavy clear", false},
        {"night rain", false},
        {"day", false},
        {"", false},
        {"dusk rain rain", false},
        {"Day Rain", false},
    };
    for (const Row& r : rows) {
        // Filled with values that no entry yields, so a field that parse() forgets to set shows
        // up. "day clear", for example, has to turn both true flags to false and the 7 into 1.
        WeatherHandling::Weather w{9, true, true, 7};
        std::string error;
        ASSERT_EQ(WeatherHandling::parse(r.text, w, error), r.ok) << r.text;
        if (!r.ok) {
            // rfind with position 0 matches only at the start, so this checks the beginning of the
            // message and ignores the rest.
            EXPECT_EQ(error.rfind(std::string("\"") + r.text + "\" is not a weather", 0), 0u) << error;
            EXPECT_EQ(w.sky, 9) << "left as it was";
            continue;
        }
        EXPECT_EQ(w.sky, r.sky) << r.text;
        EXPECT_EQ(w.rain, r.rain) << r.text;
        EXPECT_EQ(w.snow, r.snow) << r.text;
        EXPECT_FLOAT_EQ(w.density, r.density) << r.text;
    }
}

std::string listedWeatherScene(const Json& list) {
    return sceneText({
        object("Skies", {{"children", {object("Day", {{"components", Json::array({{{"type", "Material"}}})}}),
                                       object("Dusk", {{"components", Json::array({{{"type", "Material"}}})}})}}}),
        object("Rain", {{"components", Json::array({{{"type", "ParticleSystem"}, {"emissionRate", 400}}})}}),
        object("Weather", {{"components", Json::array({{{"type", "WeatherHandling"},
                                                         {"skybox_material", {"/Skies/Day:Material", "/Skies/Dusk:Material"}},
                                                         {"rain_particles", "/Rain"},
                                                         {"weather", list}}})}}),
        object("Snow", {{"tag", "Snow_Particle"},
                        {"components", Json::array({{{"type", "ParticleSystem"}, {"emissionRate", 150}}})}}),
    });
}

TEST(WeatherListTest, SecondGroupTakesItsOwnEntryAndABadOneFallsBackToTheLayout) {
    // Global level 12 is layout 2 at rush hour; level 13 is layout 3 with an unreadable entry.
    Json list = Json::array();
    // Twenty entries, for ten layouts in two groups. The dry filler makes the two special entries
    // stand out.
    for (int g = 0; g < 20; ++g) list.push_back("day clear");
    list[12] = "dusk heavy rain";
    list[13] = "sunny";
    struct Case {
        int layout, mode;
        const char* sky;
        bool rain, snow;
        float rainRate;
        const char* error;
    };
    // Layout 2 reads entry 2 when calm and entry 2 + 10 = 12 at rush hour, where heavy rain raises
    // the authored rate of 400 to 1000. Layout 3 at rush hour cannot read entry 13 and gets a dry
    // Dusk; entry 3 would have given Day, so the fallback does not borrow the calm entry.
    const Case cases[] = {
        {2, 0, "Day", false, false, 400, nullptr},
        {2, 10, "Dusk", true, false, 1000, nullptr},
        {3, 10, "Dusk", false, false, 400, "WeatherHandling: weather entry 13: \"sunny\" is not a weather"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout + c.mode);
        resetStatics();
        LevelSelection::current_level = c.layout;
        LevelSelection::mode = c.mode;
        Harness h;
        ASSERT_TRUE(h.load(listedWeatherScene(list)));
        h.frames(1);
        auto settings = h.scene().findObjectsOfType<RenderSettings>();
        ASSERT_EQ(settings.size(), 1u);
        // Compares addresses: the setting must point at the scene's own material, not at an equal
        // one.
        EXPECT_EQ(settings[0]->skybox.get(), &h.comp<Material>(std::string("/Skies/") + c.sky));
        EXPECT_EQ(h.obj("/Rain").activeSelf(), c.rain);
        EXPECT_EQ(h.obj("/Snow").activeSelf(), c.snow);
        EXPECT_FLOAT_EQ(h.comp<ParticleSystem>("/Rain").emissionRate, c.rainRate);
        if (c.error)
            EXPECT_TRUE(h.engine().log().contains(c.error));
        else
            EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
    }
}

// ---- the shipped scene's rush hour ------------------------------------------------------------

struct Seen {
    int cars = 0, crossings = 0;
    std::string sky;
    bool rain = false, snow = false;
    float fall = 0;  // emission rate of what falls, 0 for none
    float allotted = 0;
    std::vector<std::string> holds;
};

// Splits a global level into layout and group: 13 becomes layout 3 with mode 10. The result holds
// plain values and no pointers, because the scene is gone when the harness is destroyed on return.
Seen seeLevel(int g) {
    resetStatics();
    LevelSelection::current_level = g % 10;
    LevelSelection::mode = g < 10 ? 0 : 10;
    Harness h;
    Seen s;
    if (!h.loadBuild(5)) {
        // ASSERT macros need a function that returns void, so the failure is recorded here and an
        // empty record is returned.
        ADD_FAILURE() << "the gameplay scene did not load";
        return s;
    }
    h.frames(2);
    // The "Traffic" tag is also carried by objects named "Trigger" and "CarStop", which would
    // inflate the number of cars.
    for (GameObject* o : h.scene().findAllWithTag("Traffic"))
        if (o->name() != "Trigger" && o->name() != "CarStop") ++s.cars;
    s.crossings = static_cast<int>(h.scene().findObjectsOfType<CrossingSetting>().size());
    auto settings = h.scene().findObjectsOfType<RenderSettings>();
    // The sky is identified by the name of the object that holds the material; it stays empty if
    // no skybox is set.
    if (!settings.empty() && settings[0]->skybox) s.sky = settings[0]->skybox->gameObject().name();
    s.rain = h.obj("/Weather/Rain").activeSelf();
    s.snow = h.obj("/Weather/Snow").activeSelf();
    if (s.rain) s.fall = h.comp<ParticleSystem>("/Weather/Rain").emissionRate;
    if (s.snow) s.fall = h.comp<ParticleSystem>("/Weather/Snow").emissionRate;
    s.allotted = h.comp<TimeSystem>("/EventHandling").total_time;
    s.holds = h.comp<TutorialHandling>("/EventHandling").rush_hour_holds;
    EXPECT_TRUE(h.errorLines().empty()) << g << ": " << h.errorLines().front();
    return s;
}

// Carries only the layout number, 0 to 9, as its parameter.
class RushHourLayout : public ::testing::TestWithParam<int> {};

// Each layout at rush hour: at least as many cars and crossings and more of one of them, the
// other sky, harder weather, and less time.
TEST_P(RushHourLayout, BusierDarkerWetterAndShorter) {
    const int layout = GetParam();
    // The runs follow one another, each with its own reset, because the level choice is shared by
    // the whole process.
    const Seen calm = seeLevel(layout), rush = seeLevel(layout + 10);
    EXPECT_GE(rush.cars, calm.cars);
    EXPECT_GE(rush.crossings, calm.crossings);
    // Neither count may drop, so a larger sum means that at least one of them has grown.
    EXPECT_GT(rush.cars + rush.crossings, calm.cars + calm.crossings);
    // A layout without cars in the calm group is exempt and may gain crossings alone.
    if (calm.cars > 0) EXPECT_GT(rush.cars, calm.cars) << "more cars on the layout's loops";
    // More crossing buses everywhere but the tutorial and the longest route, whose clocks are
    // already as short as a careful driver allows.
    if (layout != 0 && layout != 9) EXPECT_GT(rush.crossings, calm.crossings);
    EXPECT_NE(rush.sky, calm.sky);
    EXPECT_TRUE(rush.rain || rush.snow) << "never dry at rush hour";
    if (calm.rain || calm.snow) {
        // Comparing rain is enough: something falls at rush hour, so if it is not rain it is snow.
        // A layout that is dry when calm may get either.
        EXPECT_EQ(rush.rain, calm.rain);
        EXPECT_GT(rush.fall, calm.fall) << "the same weather, heavier";
    }
    EXPECT_LT(rush.allotted, calm.allotted);
    EXPECT_EQ(rush.holds, std::vector<std::string>{"traffic"});
}

// Range leaves out its upper end, so this gives layouts 0 to 9. The generated names may contain
// only letters, digits and underscores, as in "Layout3".
INSTANTIATE_TEST_SUITE_P(Layouts, RushHourLayout, ::testing::Range(0, 10),
                         [](const auto& info) { return "Layout" + std::to_string(info.param); });

}  // namespace
