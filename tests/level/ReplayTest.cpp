#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiInput.h"
#include "tests/support/GameStatics.h"
#include "tests/support/Harness.h"

// The gameplay scene played from a script of finger moves must come out the same every time the
// seed is the same: the same placement of every object in every frame and the same stored
// progress. The crash
// at the end shakes the camera with the engine's random source, so another seed shows.
namespace {

constexpr int kGameplay = 5;
const char* const kThrottle = "/Canvas/Controls/Driving/Speed";
const char* const kSteer = "/Canvas/Controls/Driving/Steer";

struct Step {
    int frame;
    const char* slider;
    TouchPhase phase;
    float value;
};

// Throttle up, hold the wrong way at the first turn, and crash into what lies off the road.
const std::vector<Step> kScript = {
    {10, kThrottle, TouchPhase::Began, 0.6f},
    {12, kThrottle, TouchPhase::Ended, 0.6f},
    {400, kSteer, TouchPhase::Began, 0.8f},
    {430, kSteer, TouchPhase::Moved, 0.9f},
};
constexpr int kFrames = 900;

uint64_t mix(uint64_t h, const void* data, size_t n) {
    // FNV-1a over the raw bytes: the same binary must give the same bits.
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

uint64_t hashObject(uint64_t h, const GameObject& o) {
    h = mix(h, o.name().data(), o.name().size());
    const vec3 p = o.localPosition(), s = o.localScale();
    const quat r = o.localRotation();
    const bool active = o.activeSelf();
    h = mix(h, &p, sizeof p);
    h = mix(h, &r, sizeof r);
    h = mix(h, &s, sizeof s);
    h = mix(h, &active, sizeof active);
    for (size_t i = 0; i < o.childCount(); ++i) h = hashObject(h, *o.child(i));
    return h;
}

// Every stored key and value, read straight from the store's file.
std::vector<std::string> storeRows(const std::filesystem::path& file) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot read " << file;
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, ival, sval FROM kv ORDER BY key", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto text = [&](int c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                return t ? std::string(reinterpret_cast<const char*>(t)) : std::string("null");
            };
            rows.push_back(text(0) + "=" + text(1) + "/" + text(2));
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

struct Outcome {
    uint64_t hash = 1469598103934665603ull;
    std::vector<std::string> store;
    bool failed = false;
};

Outcome play(uint32_t seed) {
    resetGameStatics();
    Outcome out;
    Harness h({}, {}, [seed](EngineConfig& c) { c.seed = seed; });
    if (!h.loadBuild(kGameplay)) return out;
    const vec2 screen = h.engine().input().screenSize;
    size_t next = 0;
    for (int f = 0; f < kFrames; ++f) {
        for (; next < kScript.size() && kScript[next].frame == f; ++next) {
            const Step& s = kScript[next];
            int finger = s.slider == kThrottle ? 1 : 2;
            h.input().touch(s.phase, UiInput::sliderPoint(h.comp<Slider>(s.slider), s.value, screen), finger);
        }
        h.frames(1);
        // Every frame counts, not just the last: the shake is over by the end.
        for (auto& root : h.scene().roots()) out.hash = hashObject(out.hash, *root);
    }
    out.failed = h.obj("/Canvas/Dialogues").child(2)->activeSelf();
    out.store = storeRows(h.dataDir() / "progress.db");
    resetGameStatics();
    return out;
}

TEST(Replay, SameSeedAndInputsGiveTheSameWorldAndStoreAnotherSeedDiffers) {
    const Outcome a = play(Harness::kSeed), b = play(Harness::kSeed), c = play(Harness::kSeed + 1);
    ASSERT_TRUE(a.failed) << "the script is meant to end in a crash";
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.store, b.store);
    EXPECT_FALSE(a.store.empty());
    EXPECT_NE(a.hash, c.hash) << "the crash shake draws from the seeded random source";
    EXPECT_EQ(a.store, c.store);
}

}  // namespace
