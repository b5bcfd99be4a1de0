#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs the game binary without a shell, its store in a folder of its own.
class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("BUSGAME_TEST_BIN");
        if (!bin || !*bin) bin = BUSGAME_BIN;
        bin_ = bin;
        ASSERT_TRUE(fs::is_regular_file(bin_)) << bin_;
        std::string tmpl = (fs::temp_directory_path() / "busgame-runner-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    RunResult run(const std::vector<std::string>& args) {
        RunResult r;
        const std::string outFile = (dir_ / "out.txt").string(), errFile = (dir_ / "err.txt").string();
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> argStore{bin_};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argStore) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envStore{"XDG_DATA_HOME=" + (dir_ / "data").string(), "HOME=" + dir_.string()};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0 && std::strncmp(*e, "HOME=", 5) != 0)
                envStore.push_back(*e);
        std::vector<char*> envp;
        for (auto& e : envStore) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, bin_.c_str(), &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << bin_;
            return r;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = slurp(outFile);
        r.err = slurp(errFile);
        return r;
    }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string bin_;
    fs::path dir_;
};

TEST_F(Runner, EachSceneRunsAndPrintsOneSummaryLine) {
    const std::regex line(R"(frames=(\d+) objects=(\d+) scene=(\d+)\n)");
    for (int scene = 0; scene < 6; ++scene) {
        RunResult r = run({"--headless", "--scene", std::to_string(scene), "--frames", "30"});
        EXPECT_EQ(r.exitCode, 0) << "scene " << scene << ": " << r.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(r.out, m, line)) << "scene " << scene << " printed: [" << r.out << "]";
        EXPECT_EQ(m[1], "30");
        EXPECT_GE(std::stoi(m[2]), 2);
        EXPECT_EQ(m[3], std::to_string(scene));
    }
    // The progress store went where it was told, not into the real home folder.
    EXPECT_TRUE(fs::exists(dir_ / "data" / "busgame"));
}

TEST_F(Runner, OptionsInAnyOrderWithDefaults) {
    RunResult r = run({"--frames", "1", "--headless"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex(R"(frames=1 objects=\d+ scene=0\n)"))) << r.out;
    r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("usage: busgame"), std::string::npos);
}

TEST_F(Runner, BadCommandLinesPrintUsageAndFail) {
    const std::vector<std::vector<std::string>> cases = {
        {"--headless", "--bogus"},
        {"--headless", "--scene", "6"},
        {"--headless", "--scene", "-1"},
        {"--headless", "--scene", "x"},
        {"--headless", "--scene", "2.5"},
        {"--headless", "--scene", ""},
        {"--headless", "--scene"},
        {"--headless", "--frames", "0"},
        {"--headless", "--frames", "-5"},
        {"--headless", "--frames", "10abc"},
        {"--headless", "--frames", "99999999999999999999"},
        {"--headless", "--frames"},
        {"--headless", "extra"},
        {"--headless", "--screenshot", "x.png"},  // a screenshot needs a window
    };
    for (const auto& args : cases) {
        std::string shown;
        for (auto& a : args) shown += "[" + a + "] ";
        RunResult r = run(args);
        EXPECT_NE(r.exitCode, 0) << shown;
        EXPECT_NE(r.err.find("usage: busgame"), std::string::npos) << shown << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
}

}  // namespace
