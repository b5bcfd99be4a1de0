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

// Every level is won by a driver that sees only the screen and reacts a reaction time late,
// from a fresh store, with a tenth of the clock to spare. One case per level, so they run side
// by side.
class HumanRun : public ::testing::TestWithParam<int> {};

TEST_P(HumanRun, CompletesTheLevelWithTimeLeft) {
    const char* bin = std::getenv("BUSGAME_TEST_BIN");
    if (!bin || !*bin) bin = BUSGAME_BIN;
    ASSERT_TRUE(fs::is_regular_file(bin)) << bin;
    std::string dir = (fs::temp_directory_path() / "busgame-human-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string out = dir + "/out.txt";

    std::vector<std::string> args{bin, "--headless", "--autoplay", "--human", "--level", std::to_string(GetParam())};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, bin, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ASSERT_EQ(rc, 0) << "cannot start " << bin;
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string story = ss.str();
    std::error_code ec;
    fs::remove_all(dir, ec);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << story;
    EXPECT_EQ(story.rfind("driving as a player", 0), 0u) << story;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(story, m, std::regex(R"(\ncompleted in ([0-9.]+) s with \d+ stops, (\d+) s left)")))
        << story;
    const double taken = std::stod(m[1]), left = std::stod(m[2]);
    EXPECT_GE(left, 0.1 * (taken + left)) << story;
}

INSTANTIATE_TEST_SUITE_P(Global, HumanRun, ::testing::Range(0, 20),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
