// Every input a fuzzer was seeded with or once failed on, run again through the fuzzer's own
// entry point, so a fault found once stays fixed without fuzzing in CI.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzEntries.h"
#include "fuzz/ScenePlay.h"
#include "game/GameTypes.h"
#include "level/VehicleControls.h"
#include "platform/runtime/Engine.h"
#include "tests/support/GameStatics.h"

namespace fs = std::filesystem;

namespace {

// Hands stored files as raw bytes to the fuzz entry functions and turns whatever those report into
// test failures. Each row of the table pairs an entry with the corpus folder of the same name and
// becomes a test of its own. The entries report through a handler that fills failures_, which the
// test empties before each input and reads after it. A separate test plays the shipped gameplay
// scene through the loader the scene targets use.
struct Target {
    const char* name;
    int (*entry)(const uint8_t*, size_t);
};

const Target kTargets[] = {
    {"scene_text", fuzzing::sceneText},
    {"scene_mutation", fuzzing::sceneMutation},
    {"colour", fuzzing::colour},
    {"store", fuzzing::store},
    {"image", fuzzing::image},
    {"zip", fuzzing::zip},
};

class CorpusReplay : public ::testing::TestWithParam<Target> {
protected:
    void SetUp() override {
        // The handler captures this fixture, so TearDown has to take it out again before the
        // fixture is destroyed.
        fuzzing::setFailureHandler([this](const std::string& what) { failures_.push_back(what); });
    }
    void TearDown() override { fuzzing::setFailureHandler({}); }
    std::vector<std::string> failures_;
};

TEST_P(CorpusReplay, EveryCommittedInputPasses) {
    const fs::path dir = fs::path(BUSGAME_FUZZ_CORPUS) / GetParam().name;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    // Directory order is unspecified; sorting replays the files in the same order each time.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no seeds in " << dir;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        // Read in binary and passed with its length, so zero bytes and line endings reach the
        // entry unchanged.
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        failures_.clear();
        GetParam().entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        // Failures are added without stopping, so one bad input does not hide the ones after it.
        for (const auto& what : failures_) ADD_FAILURE() << f.filename().string() << ": " << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

// The scene targets are only worth their time if the shipped scene plays through them and
// the scripted input reaches the bus.
TEST(ScenePlay, TheShippedGameplaySceneLoadsAndDrives) {
    std::ifstream in(std::string(BUSGAME_CONTENT_DIR) + "/scenes/5_gameplay.json", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    resetGameStatics();
    EngineConfig cfg;
    configureGame(cfg);
    cfg.memoryStore = true;
    cfg.echoLog = false;
    Engine engine(cfg);
    ASSERT_TRUE(fuzzing::loadAndPlay(engine, text, 30))
        << (engine.log().errors().empty() ? "" : engine.log().errors().front());
    // The speed is a static that outlives the engine, so the reset before loading keeps an earlier
    // test's value from passing here.
    EXPECT_GT(VehicleControls::move_speed, 0.f) << "the throttle never moved the bus";
    EXPECT_TRUE(engine.log().errors().empty()) << engine.log().errors().front();
    resetGameStatics();
}

}  // namespace
