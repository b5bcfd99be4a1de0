#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// Runs the game binary without a shell, in a folder of its own.
Outcome runGame(const std::vector<std::string>& options) {
    Outcome r;
    const char* bin = std::getenv("BUSGAME_TEST_BIN");
    if (!bin || !*bin) bin = BUSGAME_BIN;
    if (!fs::is_regular_file(bin)) {
        ADD_FAILURE() << "no game binary " << bin;
        return r;
    }
    std::string dir = (fs::temp_directory_path() / "busgame-human-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        ADD_FAILURE() << "no temporary folder";
        return r;
    }
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    std::vector<std::string> args{bin};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, bin, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        ADD_FAILURE() << "cannot start " << bin;
    }
    auto slurp = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    r.out = slurp(out);
    r.err = slurp(err);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return r;
}

// Every level is won by a driver that sees only the screen and reacts a reaction time late,
// from a fresh store, with a tenth of the clock to spare. One case per level, so they run side
// by side.
class HumanRun : public ::testing::TestWithParam<int> {};

TEST_P(HumanRun, CompletesTheLevelWithTimeLeft) {
    const Outcome r = runGame({"--headless", "--autoplay", "--human", "--level", std::to_string(GetParam())});
    const std::string& story = r.out;
    EXPECT_EQ(r.exitCode, 0) << story << r.err;
    EXPECT_EQ(story.rfind("driving as a player", 0), 0u) << story;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(story, m, std::regex(R"(\ncompleted in ([0-9.]+) s with \d+ stops, (\d+) s left)")))
        << story;
    const double taken = std::stod(m[1]), left = std::stod(m[2]);
    EXPECT_GE(left, 0.1 * (taken + left)) << story;
}

// The human driver is a way of playing the autopilot, and makes no mistakes on purpose.
TEST(HumanRunOptions, GoWithAutoplayAndNotWithAMistake) {
    const std::vector<std::string> cases[] = {
        {"--headless", "--human"},
        {"--headless", "--human", "--level", "1"},
        {"--headless", "--autoplay", "--level", "1", "--human", "--mistake", "1"},
    };
    for (const auto& args : cases) {
        const Outcome r = runGame(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("usage: busgame"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Global, HumanRun, ::testing::Range(0, 20),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
