// Broken scene content and odd stored values must never bring the game down: the shipped
// gameplay scene, mutated with a fixed seed, either fails to load with an error line or loads
// and plays a couple of seconds of input without crashing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/SceneMutation.h"
#include "menus/LevelSelection.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneLoader.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"
#include "support/GameStatics.h"
#include "tests/support/Harness.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BUSGAME_FUZZ_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define BUSGAME_FUZZ_SANITIZED 1
#endif
#endif

namespace {

using Json = nlohmann::json;

constexpr int kGameplay = 5;
constexpr uint64_t kSeed = 0x5eed2024u;
#ifdef BUSGAME_FUZZ_SANITIZED
constexpr int kDefaultVariants = 250;
#else
constexpr int kDefaultVariants = 260;
#endif

// BUSGAME_FUZZ_VARIANTS sets the count; BUSGAME_FUZZ_TRACE prints each variant before it runs,
// so a variant that kills the process can be read off the last line.
int variantCount() {
    if (const char* v = std::getenv("BUSGAME_FUZZ_VARIANTS")) {
        int n = std::atoi(v);
        if (n > 0) return n;
    }
    return kDefaultVariants;
}
bool tracing() { return std::getenv("BUSGAME_FUZZ_TRACE") != nullptr; }
uint64_t seed() {
    const char* v = std::getenv("BUSGAME_FUZZ_SEED");
    return v && *v ? std::strtoull(v, nullptr, 0) : kSeed;
}

std::string sceneText() {
    std::ifstream in(std::string(BUSGAME_CONTENT_DIR) + "/scenes/5_gameplay.json", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The raw document, parsed as the loader does (comments allowed), and the same scene with its
// prefabs expanded so that mutations reach prefab content too.
struct Sources {
    Json raw;
    Json expanded;
};
// The scene with layout 0 only: the other nine are built of the same pieces, and mutating the
// whole city would spend the run on street scenery.
void keepLayoutZero(Json& doc) {
    if (!doc.is_object() || !doc["objects"].is_array()) return;
    auto other = [](const std::string& s) { return s.rfind("/Level", 0) == 0 && s.rfind("/Level0", 0) != 0; };
    Json kept = Json::array();
    for (auto& o : doc["objects"]) {
        const std::string name = o.value("name", "");
        if (name.rfind("Level", 0) == 0 && name != "Level0") continue;
        if (o.contains("components"))
            for (auto& c : o["components"])
                for (const char* list : {"levels", "parkings_points"})
                    if (c.contains(list) && c[list].is_array()) {
                        Json left = Json::array();
                        for (auto& e : c[list])
                            if (!e.is_string() || !other(e.get<std::string>())) left.push_back(e);
                        c[list] = left;
                    }
        kept.push_back(o);
    }
    doc["objects"] = kept;
}

const Sources& sources() {
    static const Sources s = [] {
        Sources out;
        out.raw = Json::parse(sceneText(), nullptr, false, true);
        keepLayoutZero(out.raw);
        std::string text = out.raw.dump();
        ParsedScene parsed = SceneLoader::parse(text, "5_gameplay.json", std::string(BUSGAME_CONTENT_DIR) + "/prefabs");
        out.expanded = {{"scene", parsed.name}, {"objects", parsed.objects}};
        return out;
    }();
    return s;
}

using sceneMutation::mutate;
using sceneMutation::Rng;

bool hasWidget(Harness& h, const std::string& path, bool slider) {
    Scene* s = h.engine().scene();
    GameObject* o = s ? s->findPath(path) : nullptr;
    if (!o) return false;
    return slider ? o->getComponent<Slider>() != nullptr : o->getComponent<Button>() != nullptr;
}

// About two seconds of play: throttle up, steer, horn, camera, pause and resume, the help page,
// reverse gear, the doors. Widgets the variant lost are skipped.
void play(Harness& h) {
    const std::string c = "/Canvas/Controls/";
    const std::string d = "/Canvas/Dialogues/";
    auto press = [&](const std::string& p) {
        if (hasWidget(h, p, false)) h.press(p);
        h.frames(4);
    };
    auto slide = [&](const std::string& p, float v) {
        if (hasWidget(h, p, true)) {
            h.drag(p, v);
            h.frames(6);
            h.release(p);
        }
        h.frames(4);
    };
    h.frames(2);
    slide(c + "Driving/Speed", 0.6f);
    h.frames(20);
    press(c + "Top/Horn");
    slide(c + "Driving/Steer", 0.f);
    press(c + "Top/Camera");
    press(c + "Top/Pause");
    press(d + "Pause/Resume");
    press(c + "Top/Help");
    press(d + "Help/Close");
    slide(c + "Driving/Speed", 1.f);
    slide(c + "Driving/Gear", 0.f);
    press(c + "Station/DoorOpen");
    press(c + "Station/DoorClose");
    slide(c + "Driving/Speed", 0.f);
    h.frames(10);
}

struct Outcome {
    bool loaded = false;
    std::vector<std::string> errors;
};

// Loads `text` as the gameplay scene and plays it; a failed load must say why.
Outcome runVariant(const std::string& text, const std::string& what) {
    if (tracing()) std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    resetGameStatics();
    Outcome out;
    try {
        Harness h;
        size_t before = h.errorLines().size();
        bool ok = h.engine().scenes().loadFromText(text, "5_gameplay.json", kGameplay);
        if (!ok) {
            EXPECT_GT(h.errorLines().size(), before) << what << ": the load failed without an error line";
        } else {
            play(h);
        }
        out.loaded = ok;
        out.errors = h.errorLines();
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": uncaught exception: " << e.what();
    } catch (...) {
        ADD_FAILURE() << what << ": uncaught exception";
    }
    resetGameStatics();
    return out;
}

class SceneFuzz : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(sources().raw.is_discarded()) << "the gameplay scene is not valid JSON";
        ASSERT_TRUE(sources().expanded["objects"].is_array());
        resetGameStatics();
    }
    void TearDown() override { resetGameStatics(); }
};

TEST_F(SceneFuzz, TheUnmutatedSceneLoadsAndPlays) {
    Harness h;
    ASSERT_TRUE(h.engine().scenes().loadFromText(sources().raw.dump(), "5_gameplay.json", kGameplay))
        << (h.errorLines().empty() ? "" : h.errorLines().back());
    play(h);
    EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
}

TEST_F(SceneFuzz, RandomMutationsFailWithAnErrorLineOrPlay) {
    Rng rng{seed()};
    int n = variantCount();
    int done = 0, loaded = 0;
    for (int i = 0; done < n && i < n * 4; ++i) {
        // Raw (prefabs by name, overrides) and expanded (prefab content inline) in turn;
        // every fourth variant gets two mutations at once.
        bool expanded = i % 2 == 1;
        Json doc = expanded ? sources().expanded : sources().raw;
        std::string what = mutate(doc, rng);
        if (what.empty()) continue;
        if (i % 4 == 3) {
            std::string more = mutate(doc, rng);
            if (!more.empty()) what += "; " + more;
        }
        std::string label = "variant " + std::to_string(done) + (expanded ? " (expanded): " : ": ") + what;
        loaded += runVariant(doc.dump(), label).loaded;
        ++done;
    }
    EXPECT_EQ(done, n);
    // Most mutations must reach play, or the run tests only the loader's checks.
    EXPECT_GT(loaded, done / 4) << loaded << " of " << done << " variants loaded";
    if (tracing()) std::fprintf(stderr, "fuzz: %d of %d variants loaded\n", loaded, done);
}

// Mutations that hit the lists and references the level scripts index by stored or static
// values, kept by name so they stay covered whatever the random sequence. `object` is a path of
// object names from the root ("/BusSpawn"); `type` picks a component on it (empty: the object
// itself); `value` is JSON text, or empty to delete the field. `error` must appear in an error
// line (empty: none is required); `loads` says whether the scene still loads.
struct Mutation {
    const char* name;
    bool expanded;
    const char* object;
    const char* type;
    const char* field;
    const char* value;
    bool loads;
    const char* error;
};

Json* findObject(Json& objects, const std::string& path) {
    Json* list = &objects;
    Json* found = nullptr;
    size_t pos = 1;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        found = nullptr;
        if (list && list->is_array())
            for (auto& o : *list) {
                std::string name = o.value("name", o.value("prefab", std::string()));
                if (name == part) {
                    found = &o;
                    break;
                }
            }
        if (!found) return nullptr;
        if (slash == std::string::npos) break;
        list = found->contains("children") ? &(*found)["children"] : nullptr;
        pos = slash + 1;
    }
    return found;
}

const Mutation kRegressions[] = {
    {"no layouts", false, "/EventHandling", "GameManager", "levels", "[]", true, ""},
    {"no garage buses", false, "/BusSpawn", "VehicleManager", "buses", "[]", true,
     "VehicleManager: bus 0 has no model"},
    {"no start positions", false, "/BusSpawn", "VehicleManager", "positions", "[]", true,
     "no start position for layout 0"},
    {"no upgrade records", false, "/BusSpawn", "VehicleManager", "upgrade", "[]", true, "has no upgrade record"},
    {"no follow targets", true, "/Main Camera", "CameraControl", "buses", "[]", true,
     "no follow target for stored bus 0"},
    {"no station cameras", true, "/Main Camera", "CameraControl", "parkings_points", "[]", true, ""},
    {"no announcements", false, "/EventHandling", "SoundManager", "station_clip", "[]", true,
     "no station_clip entry 0"},
    {"announcement index past the clips", false, "/EventHandling", "SoundManager", "station_start_index",
     "[99, 99, 99, 99, 99, 99, 99, 99, 99, 99]", true, "no station_clip entry"},
    {"no speedometer sprites", false, "/EventHandling", "VehicleControls", "speed_sprites", "[]", true, ""},
    {"speedometer short of sprites", false, "/EventHandling", "VehicleControls", "speed_sprites",
     "[\"speedometer_0\", \"speedometer_1\"]", true, "`speed_sprites` holds 2 sprites"},
    {"no throttle", false, "/EventHandling", "VehicleControls", "speed", "", true, ""},
    {"throttle names a text", false, "/EventHandling", "VehicleControls", "speed",
     "\"/Canvas/Controls/Driving/SpeedText:Text\"", false, "VehicleControls.speed"},
    {"throttle path goes nowhere", false, "/EventHandling", "VehicleControls", "speed", "\"/Nowhere:Slider\"", false,
     "VehicleControls.speed"},
    {"negative allotted time", false, "/EventHandling", "TimeSystem", "time", "-1", true, "must not be negative"},
    {"time near float range", false, "/EventHandling", "TimeSystem", "time", "1e30", true, ""},
    {"controls canvas gone", true, "/Canvas/Controls", "", "children", "[]", false,
     "no object at '/Canvas/Controls/Driving"},
};

class SceneRegression : public SceneFuzz, public ::testing::WithParamInterface<Mutation> {};

TEST_P(SceneRegression, FailsWithAnErrorLineOrPlays) {
    const Mutation& m = GetParam();
    Json doc = m.expanded ? sources().expanded : sources().raw;
    Json* target = findObject(doc["objects"], m.object);
    ASSERT_NE(target, nullptr) << m.name << ": the scene has no " << m.object;
    if (*m.type) {
        Json* comp = nullptr;
        for (auto& c : (*target)["components"])
            if (c.value("type", std::string()) == m.type) {
                comp = &c;
                break;
            }
        ASSERT_NE(comp, nullptr) << m.name << ": " << m.object << " has no " << m.type;
        target = comp;
    }
    if (*m.value)
        (*target)[m.field] = Json::parse(m.value);
    else
        target->erase(m.field);
    Outcome out = runVariant(doc.dump(), m.name);
    EXPECT_EQ(out.loaded, m.loads) << m.name;
    if (*m.error) {
        bool said = false;
        for (auto& e : out.errors) said = said || e.find(m.error) != std::string::npos;
        EXPECT_TRUE(said) << m.name << ": no error line with \"" << m.error << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Named, SceneRegression, ::testing::ValuesIn(kRegressions),
                         [](const ::testing::TestParamInfo<Mutation>& info) {
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

// Odd values in the progress store before the level starts.
// Odd values in the progress store before the level starts. `error` must appear in an error
// line (empty: none is required).
struct Stored {
    const char* name;
    const char* key;
    bool isInt;
    int32_t i;
    const char* s;
    const char* error;
};

const Stored kStored[] = {
    {"BusMinusOne", "Bus", true, -1, "", "bus -1 has no model"},
    {"Bus99", "Bus", true, 99, "", "bus 99 has no model"},
    {"BusIntMax", "Bus", true, INT_MAX, "", "bus 2147483647 has no model"},
    {"BusIntMin", "Bus", true, INT_MIN, "", "bus -2147483648 has no model"},
    {"BusAsText", "Bus", false, 0, "three", ""},
    {"LevelNumberMinusFive", "LevelNumber", true, -5, "", ""},
    {"LevelNumber1000", "LevelNumber", true, 1000, "", ""},
    {"Sound7", "Sound", true, 7, "", ""},
    {"SoundMinusOne", "Sound", true, -1, "", ""},
    {"UpgradeGarbage", "BusUpgrade0", false, 0, "\x01garbage\xff", ""},
    {"UpgradeAsInt", "BusUpgrade0", true, 12, "", ""},
    {"CashIntMax", "Cash", true, INT_MAX, "", ""},
    {"CashNegative", "Cash", true, INT_MIN, "", ""},
    {"TutorialNegative", "Tutorial", true, -3, "", ""},
    {"RateUsOdd", "Rate_Us", true, 42, "", ""},
    {"GiftOdd", "AwesomeGift", true, -9, "", ""},
};

class StoredValues : public SceneFuzz, public ::testing::WithParamInterface<Stored> {};

TEST_P(StoredValues, TheLevelLoadsAndPlays) {
    const Stored& v = GetParam();
    try {
        Harness h;
        if (v.isInt)
            h.engine().store().setInt(v.key, v.i);
        else
            h.engine().store().setString(v.key, v.s);
        ASSERT_TRUE(h.engine().scenes().loadFromText(sources().raw.dump(), "5_gameplay.json", kGameplay))
            << (h.errorLines().empty() ? "" : h.errorLines().back());
        play(h);
        EXPECT_EQ(h.engine().scene()->buildIndex(), kGameplay);
        if (*v.error) {
            bool said = false;
            for (auto& e : h.errorLines()) said = said || e.find(v.error) != std::string::npos;
            EXPECT_TRUE(said) << v.name << ": no error line with \"" << v.error << "\"";
        }

    } catch (const std::exception& e) {
        ADD_FAILURE() << v.name << ": uncaught exception: " << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Odd, StoredValues, ::testing::ValuesIn(kStored),
                         [](const ::testing::TestParamInfo<Stored>& info) { return std::string(info.param.name); });

}  // namespace
