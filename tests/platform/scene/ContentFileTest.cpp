// Scene and prefab files that are not regular files: a named pipe would block the loader for
// ever, so each is a load error naming the file. An alarm ends the program if one still blocks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/runtime/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "platform/core/ContentReader.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a new temporary content folder with empty scenes and prefabs folders, and keeps
// a 30 second alarm running around the test body.
class ContentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string
        // rather than a literal.
        std::string pattern = (fs::temp_directory_path() / "content-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "scenes");
        fs::create_directories(dir_ / "prefabs");
        // Unhandled, SIGALRM ends the process, which gets the run out of a blocking open. It is
        // armed once per test, so both passes of a loop share the 30 seconds.
        alarm(30);
    }
    void TearDown() override {
        // Without this the pending alarm could go off in a later test of the same process.
        alarm(0);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Puts something other than a regular file at `p`.
    static void makeOdd(const fs::path& p, bool pipe) {
        // An ASSERT here returns from makeOdd only; the calling test carries on after recording
        // the failure.
        if (pipe)
            ASSERT_EQ(mkfifo(p.c_str(), 0644), 0);
        else
            fs::create_directory(p);
    }
    fs::path dir_;
};

TEST_F(ContentFiles, SceneFileThatIsNotARegularFileIsALoadErrorNamingIt) {
    for (bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "named pipe" : "folder");
        const fs::path scene = dir_ / "scenes" / "5_gameplay.json";
        // The first pass leaves a pipe under this name, and it has to go before the folder can be
        // made there.
        fs::remove_all(scene);
        makeOdd(scene, pipe);
        EngineConfig cfg;
        cfg.contentDir = dir_;
        cfg.memoryStore = true;
        cfg.echoLog = false;
        Engine engine(cfg);
        EXPECT_FALSE(engine.scenes().loadNow(5));
        auto state = engine.scenes().loadSceneAsync(5);
        // The background load is completed by running frames. The loop gives up after 5000 turns
        // of at least 1 ms each, about five seconds.
        for (int i = 0; i < 5000 && !state->done(); ++i) {
            engine.frame(1.f / 60);
            usleep(1000);
        }
        EXPECT_TRUE(state->done() && state->failed);
        // One line from loadNow and one from loadSceneAsync. The engine is built anew in each
        // pass, so nothing from the pipe is counted with the folder.
        ASSERT_EQ(engine.log().errors().size(), 2u);
        for (const auto& line : engine.log().errors()) {
            EXPECT_NE(line.find(scene.string()), std::string::npos) << line;
            EXPECT_NE(line.find(pipe ? "not a regular file" : "folder"), std::string::npos) << line;
        }
    }
}

TEST_F(ContentFiles, PrefabFileThatIsNotARegularFileIsALoadErrorNamingIt) {
    std::ofstream(dir_ / "prefabs" / "Good.json") << R"({"name": "Good"})";
    for (bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "named pipe" : "folder");
        const fs::path prefab = dir_ / "prefabs" / "Stop.json";
        fs::remove_all(prefab);
        makeOdd(prefab, pipe);
        // The regular prefab comes first, so the error has to come from the second object and not
        // from prefab loading as such.
        ParsedScene parsed = SceneLoader::parse(R"({"objects": [{"prefab": "Good"}, {"prefab": "Stop"}]})",
                                                "route.json", dir_ / "prefabs");
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.error.find("route.json"), std::string::npos) << parsed.error;
        EXPECT_NE(parsed.error.find(prefab.string()), std::string::npos) << parsed.error;
    }
    // A regular prefab still loads, and a missing one is still an unknown prefab.
    EXPECT_TRUE(SceneLoader::parse(R"({"objects": [{"prefab": "Good"}]})", "ok.json", dir_ / "prefabs").ok());
    EXPECT_NE(SceneLoader::parse(R"({"objects": [{"prefab": "Gone"}]})", "gone.json", dir_ / "prefabs")
                  .error.find("unknown prefab 'Gone'"),
              std::string::npos);
}

TEST_F(ContentFiles, RegularFilesAreReadWhole) {
    const std::string big(200000, 'x');
    // The file is 200000 + 1 + 3 = 200004 bytes. The zero byte in the middle would cut the text
    // short wherever it was handled as a C string.
    std::ofstream(dir_ / "big.json", std::ios::binary) << big << '\0' << "end";
    std::string out, why;
    ASSERT_TRUE(ContentReader::readFromDisk(dir_ / "big.json", out, why)) << why;
    EXPECT_EQ(out, big + std::string(1, '\0') + "end");
    EXPECT_FALSE(ContentReader::readFromDisk(dir_ / "missing.json", out, why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
