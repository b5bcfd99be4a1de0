// The gameplay scene's ten layouts: what each one holds, and every global level played to
// the end by the autopilot through the screen's controls, also with a mistake made on purpose.
#include <gtest/gtest.h>

#include "support/GameStatics.h"

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "level/Autopilot.h"
#include "level/CameraControl.h"
#include "level/GameManager.h"
#include "level/MotorController.h"
#include "level/TimeSystem.h"
#include "level/VehicleControls.h"
#include "menus/LevelSelection.h"
#include "platform/media/Material.h"
#include "platform/media/MeshRenderer.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSurface.h"
#include "platform/paths/RoutePath.h"
#include "platform/scene/Collider.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/Text.h"
#include "route/CrossingSetting.h"
#include "route/Parking.h"
#include "route/SoundManager.h"
#include "route/UITrafficSignalTrigger.h"
#include "route/VehicleManager.h"
#include "tests/support/Harness.h"

namespace {

// Build index of the gameplay scene. Text built by a test is loaded under the same index, so
// scripts see the same scene number either way.
constexpr int kGameplay = 5;
// Coarser than a real frame, to keep twenty whole levels quick; the autopilot plans for it.
constexpr float kStep = 1.f / 20.f;

// Distance on the map, heights aside.
float flat(vec3 a, vec3 b) { return glm::distance(vec2(a.x, a.z), vec2(b.x, b.z)); }

// Walks depth first, parent before children, and does not filter by active state, so hidden
// objects are visited too. A callback that returns early skips one object only; its children are
// still visited.
void everyObject(GameObject& o, const std::function<void(GameObject&)>& f) {
    f(o);
    for (auto& c : o.children()) everyObject(*c, f);
}

// Ground a layout covers on the map: its boxes, road strips and walkable surfaces.
struct Area {
    // The bounds start inside out, so the first add() replaces all four, and an area nothing was
    // added to contains no point and overlaps nothing.
    float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
    void add(vec3 centre, vec3 half) {
        x0 = std::min(x0, centre.x - half.x), x1 = std::max(x1, centre.x + half.x);
        z0 = std::min(z0, centre.z - half.z), z1 = std::max(z1, centre.z + half.z);
    }
    // Points get a tolerance of one unit, while overlaps() is strict. Areas from 0 to 10 and from
    // 10 to 20 share an edge without overlapping, yet a point at 10.5 still counts as inside the
    // first.
    bool contains(vec3 p) const { return p.x >= x0 - 1 && p.x <= x1 + 1 && p.z >= z0 - 1 && p.z <= z1 + 1; }
    bool overlaps(const Area& o) const { return x0 < o.x1 && o.x0 < x1 && z0 < o.z1 && o.z0 < z1; }
};

// Merges the map extents of everything in the layout that forms ground. On an object with both a
// box mesh and a walkable surface, the surface's size replaces the box's. Objects with neither
// keep size zero and are skipped, otherwise an empty marker far off would stretch the area.
Area groundOf(GameObject& layout) {
    Area a;
    everyObject(layout, [&](GameObject& o) {
        vec3 size{0};
        if (auto* r = o.getComponent<MeshRenderer>(); r && r->mesh == "box") size = glm::abs(o.lossyScale());
        if (auto* n = o.getComponent<NavSurface>()) size = glm::abs(n->size * o.lossyScale());
        if (size == vec3(0)) return;
        // Boxes of the city are turned by quarter turns at most: the turned extents.
        vec3 half = glm::abs(o.rotation() * (size * 0.5f));
        // Rotating the half size and taking absolute values is exact for quarter turns only: (5,
        // 0, 1) turned by 90 degrees gives (1, 0, 5). At 45 degrees (1, 0, 1) would turn into
        // about (1.41, 0, 0) and lose its depth.
        a.add(o.position(), half);
    });
    return a;
}

// The statics outlive a harness, so they are reset on both sides of a test. The harness is built
// before SetUp() runs and destroyed after TearDown(), but no scene is loaded until the test asks
// for one.
class Layouts : public ::testing::Test {
protected:
    void SetUp() override { resetGameStatics(); }
    void TearDown() override { resetGameStatics(); }
    Harness h;
};

// What the level scripts and the autopilot rely on, for all ten layouts at once.
TEST_F(Layouts, EveryLayoutIsAWholeRouteOfItsOwn) {
    ASSERT_TRUE(h.loadBuild(kGameplay));
    h.frames(1);
    EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();

    auto& gm = h.comp<GameManager>("/EventHandling");
    ASSERT_EQ(gm.levels.size(), 10u);
    EXPECT_EQ(h.comp<VehicleManager>("/BusSpawn").positions.size(), 10u);
    auto& cams = h.comp<CameraControl>("/Main Camera");
    ASSERT_EQ(cams.parking_start_points.size(), 10u);
    // Each layout's station cameras begin at its start point and stand in that layout.
    ASSERT_GE(cams.parkings_points.size(), 15u);
    for (size_t l = 0; l < 10; ++l) {
        const int first = cams.parking_start_points[l];
        ASSERT_GE(first, 0);
        ASSERT_LT(static_cast<size_t>(first), cams.parkings_points.size());
        ASSERT_TRUE(cams.parkings_points[static_cast<size_t>(first)]) << l;
        EXPECT_EQ(cams.parkings_points[static_cast<size_t>(first)]->path().rfind("/Level" + std::to_string(l) + "/", 0),
                  0u)
            << "layout " << l << " starts at " << cams.parkings_points[static_cast<size_t>(first)]->path();
    }
    EXPECT_EQ(h.comp<SoundManager>("/EventHandling").station_start_index.size(), 10u);
    EXPECT_EQ(h.comp<SoundManager>("/EventHandling").station_clip.size(), 30u);
    // The indicator starts with one lamp lit.
    int lit = 0;
    for (auto& lamp : h.obj("/Canvas/Signal").children()) lit += lamp->activeSelf();
    EXPECT_EQ(lit, 1);

    // Draw cost: the renderer batches one draw per mesh and material; what is outside the
    // layouts (the bus, the screen's world parts) plus a whole layout stays within 100.
    using Batch = std::pair<std::string, const Material*>;
    auto batches = [](GameObject& root, bool shownOnly, std::set<Batch>& out) {
        everyObject(root, [&](GameObject& o) {
            if (shownOnly && !o.activeInHierarchy()) return;
            if (auto* r = o.getComponent<MeshRenderer>()) out.insert({r->mesh, r->material.get()});
        });
    };
    std::set<Batch> common;
    for (const auto& root : h.scene().roots())
        if (root->name().rfind("Level", 0) != 0) batches(*root, true, common);

    const SplinePath& route = h.comp<RoutePath>("/Route").spline();
    const auto& starts = h.comp<VehicleManager>("/BusSpawn").positions;
    std::vector<Area> areas;
    int stopsBefore = 0;
    for (int level = 0; level < 10; ++level) {
        SCOPED_TRACE("layout " + std::to_string(level));
        GameObject* layout = gm.levels[static_cast<size_t>(level)].get();
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->name(), "Level" + std::to_string(level));
        for (const char* part : {"Stations", "Waiting", "Leaving", "Traffic", "Zones"})
            EXPECT_NE(layout->findChild(part), nullptr) << part;
        EXPECT_TRUE(layout->findChild("Waiting") && layout->findChild("Waiting")->compareTag("PickPassenger"));
        EXPECT_TRUE(layout->findChild("Leaving") && layout->findChild("Leaving")->compareTag("DropPassenger"));
        std::set<Batch> drawn = common;
        batches(*layout, false, drawn);
        EXPECT_LE(drawn.size(), 100u) << "draw calls";
        areas.push_back(groundOf(*layout));
        const Area& area = areas.back();

        // The bus starts at its own depot, inside its layout.
        const vec3 depot = route.pointAt(starts[static_cast<size_t>(level)]);
        EXPECT_TRUE(area.contains(depot)) << depot.x << ", " << depot.z;

        // The bay chain from the one bay shown at the start ends at the last drop-off.
        std::vector<Parking*> first;
        everyObject(*layout, [&](GameObject& o) {
            if (auto* p = o.getComponent<Parking>(); p && o.activeSelf()) first.push_back(p);
        });
        ASSERT_EQ(first.size(), 1u);
        int picks = 0, drops = 0, stops = 0;
        float firstAt = -1, lastAt = -1, previous = -1;
        for (Parking* bay = first[0]; bay;) {
            ASSERT_LT(++stops, 10) << "the bay chain loops";
            GameObject& o = bay->gameObject();
            const float at = route.closestDistance(o.position());
            EXPECT_GT(at, previous) << o.path() << " comes after the bay before it";
            previous = at;
            if (firstAt < 0) firstAt = at;
            lastAt = at;
            EXPECT_TRUE(area.contains(o.position())) << o.path();
            if (o.compareTag("Drop") || o.compareTag("Last_Drop")) {
                ++drops;
                EXPECT_TRUE(o.compareTag("Last_Drop") || picks > drops - 1) << o.path() << ": nobody seated";
            } else {
                ++picks;
            }
            GameObject* next = bay->next_parking.get();
            if (!next) {
                EXPECT_TRUE(o.compareTag("Last_Drop")) << o.path() << " ends the chain";
                break;
            }
            bay = next->getComponent<Parking>();
            ASSERT_NE(bay, nullptr) << next->path();
        }
        EXPECT_GE(stops, 2);
        EXPECT_LE(stops, 5);
        EXPECT_GE(picks, 1);
        EXPECT_LE(picks, 2) << "the second crowd is always child 1 of the waiting group";
        // Past the tutorial, the routes grow.
        if (level > 1) {
            EXPECT_GE(stops, stopsBefore) << "stops do not get fewer from layout to layout";
        }
        stopsBefore = stops;
        EXPECT_EQ(static_cast<int>(layout->findChild("Waiting")->childCount()), picks);
        EXPECT_EQ(static_cast<int>(layout->findChild("Leaving")->childCount()), drops);

        // Past the last stop the street ends in a barrier across the route, far enough on for a
        // bus at the top step to stop after a second's reaction, and short of the empty land.
        int ends = 0;
        everyObject(*layout, [&](GameObject& o) {
            if (!o.compareTag("Finish")) return;
            const float d = route.closestDistance(o.position());
            if (d < lastAt || flat(route.pointAt(d), o.position()) > 1.f) return;
            ++ends;
            EXPECT_GE(d - lastAt, VehicleControls::kUnitsPerStep * 10 * 1.f + 5.5f) << o.path();
            EXPECT_TRUE(area.contains(o.position())) << o.path();
        });
        EXPECT_EQ(ends, 1) << "a barrier ends the route";

        // Lights, crossings and cars stand on the bus's way between its stations.
        int lights = 0, crossings = 0, cars = 0;
        everyObject(*layout, [&](GameObject& o) {
            vec3 at{0};
            bool onWay = false;
            if (o.getComponent<UITrafficSignalTrigger>()) {
                const float d = route.closestDistance(o.position());
                if (flat(route.pointAt(d), o.position()) > 1.f || glm::dot(route.tangentAt(d), o.forward()) < 0.7f)
                    return;  // another approach of the junction
                at = o.position(), onWay = true, ++lights;
            } else if (o.getComponent<CrossingSetting>()) {
                at = o.parent()->position() + (o.position() - o.parent()->position()) * 0.5f;
                onWay = true, ++crossings;
            } else if (o.compareTag("Traffic") && o.name() != "Trigger" && o.name() != "CarStop") {
                at = o.position(), ++cars;
                const float d = route.closestDistance(at);
                EXPECT_GT(d, firstAt) << o.path();
                EXPECT_LT(d, lastAt) << o.path();
                EXPECT_LT(flat(route.pointAt(d), at), 60.f) << o.path() << " drives next to the route";
                return;
            }
            if (!onWay) return;
            const float d = route.closestDistance(at);
            EXPECT_LT(flat(route.pointAt(d), at), 1.f) << o.path() << " is on the route";
            EXPECT_GT(d, firstAt) << o.path() << " before the first station";
            EXPECT_LT(d, lastAt) << o.path() << " past the last station";
        });
        if (level >= 2) {
            EXPECT_GE(lights, 1);
        }
        if (level >= 3) {
            EXPECT_GE(crossings, 1);
        }
        if (level >= 5) {
            EXPECT_GE(cars, 2);
        }
    }
    for (size_t i = 0; i < areas.size(); ++i)
        for (size_t j = i + 1; j < areas.size(); ++j)
            EXPECT_FALSE(areas[i].overlaps(areas[j])) << "layouts " << i << " and " << j << " overlap";
}

// ---- played to the end ----------------------------------------------------------------------

struct Played {
    // Owned by the scene inside the harness, so it may be used only while that harness lives. Null
    // when the scene did not load, which callers assert on first.
    Autopilot* pilot = nullptr;
    float allotted = 0, left = 0;
};

// Loads the gameplay scene (or `text`, when given) for global level `g` and lets the autopilot
// play until the level ends.
Played play(Harness& h, int g, int mistake = 0, const std::string& text = "") {
    LevelSelection::current_level = g % 10;
    LevelSelection::mode = g < 10 ? 0 : 10;
    Played out;
    const bool loaded = text.empty() ? h.loadBuild(kGameplay) : h.load(text, kGameplay);
    if (!loaded) {
        ADD_FAILURE() << "the gameplay scene did not load";
        return out;
    }
    out.pilot = &h.scene().createObject("Autopilot").addComponent<Autopilot>();
    out.pilot->mistake = mistake;
    auto& clock = h.comp<TimeSystem>("/EventHandling");
    out.allotted = clock.time;
    for (int i = 0; i < static_cast<int>((out.allotted + 20) / kStep) && !out.pilot->finished(); ++i)
        h.frames(1, kStep);
    // The level's own allotted time, from its group's list, once the clock has started.
    out.allotted = clock.total_time;
    out.left = clock.time;
    return out;
}

class EveryLevel : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { resetGameStatics(); }
    void TearDown() override { resetGameStatics(); }
};

TEST_P(EveryLevel, AutopilotCompletesItWithTimeToSpare) {
    const int g = GetParam();
    Harness h;
    h.engine().store().setInt("LevelNumber", g);
    Played run = play(h, g);
    ASSERT_NE(run.pilot, nullptr);
    std::string story;
    for (const auto& l : run.pilot->lines()) story += l + "\n";
    ASSERT_TRUE(run.pilot->completed()) << story;
    // The clock matters: a share of the time left in the group's band, and the rush-hour level
    // leaves less of it than its first-group twin.
    const float share = run.left / run.allotted;
    EXPECT_GE(share, g < 10 ? 0.35f : 0.20f) << story;
    EXPECT_LE(share, g < 10 ? 0.55f : 0.40f) << story;
    EXPECT_EQ(h.engine().store().getInt("Cash"), 5000);
    EXPECT_EQ(h.engine().store().getInt("LevelNumber"), g == 19 ? 19 : g + 1);
    EXPECT_EQ(run.pilot->lines().back().rfind("completed", 0), 0u) << story;
    // The complete panel's breakdown counts the same stops.
    const std::string breakdown = h.comp<Text>("/Canvas/Dialogues/Complete/Breakdown").text;
    const std::string stops = "Stops " + std::to_string(run.pilot->stops());
    EXPECT_EQ(breakdown.substr(breakdown.size() - std::min(breakdown.size(), stops.size())), stops);
    EXPECT_EQ(breakdown.rfind("Driving ", 0), 0u) << breakdown;
    EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
}

// Each rush-hour level leaves the plain driver less time, and less of its time, than its twin,
// and the two play differently.
class RushHour : public EveryLevel {};

TEST_P(RushHour, HarderThanItsFirstGroupTwin) {
    const int g = GetParam();
    Played first, rush;
    std::vector<std::string> firstLines, rushLines;
    {
        Harness h;
        first = play(h, g - 10);
        ASSERT_TRUE(first.pilot && first.pilot->completed());
        firstLines = first.pilot->lines();
    }
    resetGameStatics();
    {
        Harness h;
        rush = play(h, g);
        ASSERT_TRUE(rush.pilot && rush.pilot->completed());
        rushLines = rush.pilot->lines();
    }
    EXPECT_LT(rush.left, first.left);
    EXPECT_LT(rush.left / rush.allotted, first.left / first.allotted);
    EXPECT_LT(rush.allotted, first.allotted);
    EXPECT_NE(rushLines, firstLines);
}

INSTANTIATE_TEST_SUITE_P(Global, EveryLevel, ::testing::Range(0, 20),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });
INSTANTIATE_TEST_SUITE_P(Global, RushHour, ::testing::Range(10, 20),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// A bus that has run past its bay backs into it with the gear lever, and drives on forward.
TEST(Autopilot, BacksIntoABayItRanPast) {
    resetGameStatics();
    Harness h;
    LevelSelection::current_level = 1;
    ASSERT_TRUE(h.loadBuild(kGameplay));
    auto& pilot = h.scene().createObject("Autopilot").addComponent<Autopilot>();
    // Lets the scripts start before the bus is moved by hand.
    h.frames(2, kStep);
    // Set down past the first bay, as if it had been driven through too fast.
    auto& motor = h.comp<MotorController>("/Bus");
    const float bay = h.comp<RoutePath>("/Route").spline().closestDistance(h.obj("/Level1/Stations/Pick1").position());
    // Distances are measured along the route, so this is 12 units beyond the bay in driving
    // direction.
    motor.placeAt(bay + 12);
    bool reversed = false;
    for (int i = 0; i < static_cast<int>(200 / kStep) && !pilot.finished(); ++i) {
        h.frames(1, kStep);
        // Latched, since the bus is in forward gear again by the end and a final reading would not
        // show that it had backed up.
        reversed = reversed || VehicleControls::move_speed < 0;
    }
    std::string story;
    for (const auto& l : pilot.lines()) story += l + "\n";
    EXPECT_TRUE(reversed);
    EXPECT_TRUE(pilot.completed()) << story;
    // The lines are joined by newlines, so this also proves that nothing was logged between the
    // reversing and the accepted stop.
    EXPECT_NE(story.find("past the bay: reversing\nstop 1 accepted"), std::string::npos) << story;
    EXPECT_NE(story.find("forward gear"), std::string::npos) << story;
    EXPECT_EQ(h.comp<VehicleControls>("/EventHandling").gear_value, 1);
    resetGameStatics();
}

// ---- mistakes -------------------------------------------------------------------------------

std::string sceneWithTime(float seconds) {
    std::ifstream in(std::string(BUSGAME_CONTENT_DIR) + "/scenes/5_gameplay.json");
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(ss.str(), nullptr, false, true);
    for (auto& o : doc["objects"])
        if (o.value("name", "") == "EventHandling")
            for (auto& c : o["components"])
                if (c.value("type", "") == "TimeSystem") {
                    // The one time for every level: no per-layout lists over it.
                    c["time"] = seconds;
                    c["level_times"] = nlohmann::json::array();
                    c["rush_hour_times"] = nlohmann::json::array();
                }
    return doc.dump();
}

struct MistakeCase {
    const char* name;
    int level;
    int mistake;
    const char* failure;
    int reason;      // failure reason shown on the failed panel, -1 none
    float allotted;  // 0: as authored
    const char* cause;  // the panel's line naming it
};

class Mistakes : public ::testing::TestWithParam<MistakeCase> {
protected:
    void SetUp() override { resetGameStatics(); }
    void TearDown() override { resetGameStatics(); }
};

TEST_P(Mistakes, FailTheLevelAsAPlayersWould) {
    const MistakeCase& c = GetParam();
    Harness h;
    h.engine().store().setInt("LevelNumber", c.level);
    Played run = play(h, c.level, c.mistake, c.allotted > 0 ? sceneWithTime(c.allotted) : "");
    ASSERT_NE(run.pilot, nullptr);
    ASSERT_TRUE(run.pilot->finished());
    EXPECT_FALSE(run.pilot->completed());
    EXPECT_EQ(run.pilot->failure(), c.failure);
    EXPECT_EQ(run.pilot->lines().back().rfind("failed", 0), 0u);
    EXPECT_TRUE(h.obj("/Canvas/Dialogues/Failed").activeSelf());
    EXPECT_EQ(h.obj("/Canvas/Dialogues/Failed/Reasons/Crash").activeSelf(), c.reason == 0);
    EXPECT_EQ(h.obj("/Canvas/Dialogues/Failed/Reasons/Violation").activeSelf(), c.reason == 1);
    EXPECT_EQ(h.comp<Text>("/Canvas/Dialogues/Failed/Cause").text, c.cause);
    if (c.reason == 0) {
        EXPECT_TRUE(h.obj("/Bus/Fire/Engine").activeSelf()) << "the fire comes before the panel";
    }
    if (c.reason < 0) {
        EXPECT_LE(run.left, 0.f);
    }
    EXPECT_EQ(h.engine().store().getInt("Cash"), 0);
    EXPECT_EQ(h.engine().store().getInt("LevelNumber"), c.level);
}

const MistakeCase kMistakes[] = {
    {"RunsARedLight", 2, Autopilot::kRunRedLight, "rule broken", 1, 0, "You ran a red light"},
    {"MissesATurn", 1, Autopilot::kMissTurn, "crash", 0, 0, "You missed the turn and crashed"},
    {"MissesTheTutorialsFirstTurn", 0, Autopilot::kMissTurn, "crash", 0, 0, "You missed the turn and crashed"},
    {"Dawdles", 3, Autopilot::kDawdle, "time ran out", -1, 40, "Time is up"},
};
INSTANTIATE_TEST_SUITE_P(Autopilot, Mistakes, ::testing::ValuesIn(kMistakes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
