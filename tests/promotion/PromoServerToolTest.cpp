// The promotion server an operator or developer runs (tools/promo-server) against the real game
// code: its archive downloads, unpacks and shows on the button as a content server's would.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>

#include "platform/services/RecordingUrlOpener.h"
#include "tests/promotion/PromoFixture.h"

// Runs the Python tool as a child process on a folder of pictures, reads the address it prints and
// gives that to the game as its content server. A first launch downloads and unpacks, and a second
// on the same data folder shows the picture and opens the store page. The child runs until
// TearDown, and it inherits this process's environment through the variable declared here.
extern char** environ;

using namespace promo;

namespace {

class PromoServerTool : public PromoTest {
protected:
    void TearDown() override {
        // The check matters: kill with -1 would signal every process this user may signal. Waiting
        // afterwards reaps the child.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (out_) std::fclose(out_);
        PromoTest::TearDown();
    }

    // Starts the tool on a free loopback port; returns its base address, empty when it failed.
    std::string startTool(const fs::path& pictures) {
        const fs::path script = fs::path(BUSGAME_CONTENT_DIR) / ".." / "tools" / "promo-server" / "promo_server.py";
        int fds[2];
        if (pipe(fds) != 0) return {};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The child's standard output becomes the pipe's write end, and its error output is
        // dropped.
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        // Port 0 leaves the choice to the system, so the address is known only from what the tool
        // prints.
        std::vector<std::string> args{"python3", script.string(), "--dir", pictures.string(), "--port", "0",
                                      "--app-id", kApp};
        // These pointers reach into the strings of args, which must stay unchanged until the
        // spawn; the list ends with a null.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawnp(&pid_, "python3", &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // With this copy of the write end left open, the read below would never see the end of
        // output if the tool quit without a line.
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            // Marks that there is no child for TearDown to stop.
            pid_ = -1;
            return {};
        }
        out_ = fdopen(fds[0], "r");
        char line[512] = {};
        // Blocks until the tool prints a line or closes its output.
        if (!out_ || !std::fgets(line, sizeof line, out_)) return {};
        std::cmatch m;
        if (!std::regex_search(line, m, std::regex(R"(at (http://127\.0\.0\.1:\d+/))"))) return {};
        return m[1];
    }

    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

}  // namespace

TEST_F(PromoServerTool, ItsPicturesReachTheButtonAndTheTapOpensThePromotedGame) {
    const fs::path pictures = outer_ / "pictures";
    fs::create_directories(pictures);
    const std::string png = makePng(20, 12);
    std::ofstream(pictures / "com.other.coach.png", std::ios::binary) << png;
    std::ofstream(pictures / "readme.txt") << "not served";
    const std::string base = startTool(pictures);
    ASSERT_FALSE(base.empty()) << "the promotion server did not start";

    Harness& first = launch({{"contentServerUrl", base}});
    first.load(kPromoScene, 0);
    ASSERT_TRUE(runUntil([&] { return downloader() && downloader()->downloadedSuccessfully; }))
        << (first.errorLines().empty() ? std::string("no error") : first.errorLines().back());
    EXPECT_EQ(slurp(folder() / "com.other.coach.png"), png);
    EXPECT_FALSE(fs::exists(folder() / "readme.txt"));

    // The picture is expected on the button at the launch after the download, read from the kept
    // data folder.
    Harness& next = launch({{"contentServerUrl", base}});
    next.load(kPromoScene, 0);
    next.seconds(0.6);
    EXPECT_TRUE(next.obj("/PromotionButton/AdButton").activeSelf());
    auto& image = next.comp<RawImage>("/PromotionButton/AdButton/AdImage");
    ASSERT_TRUE(image.picture);
    EXPECT_EQ(image.picture->width, 20);
    next.comp<CPPlugin>("/PromotionButton").OpenURL();
    auto& opened = dynamic_cast<RecordingUrlOpener&>(next.engine().urls()).opened;
    ASSERT_EQ(opened.size(), 1u);
    // The picture's file name without its extension is the id in the store address.
    EXPECT_EQ(opened[0], "https://store.test/store/apps/details?id=com.other.coach");
    EXPECT_TRUE(next.errorLines().empty()) << next.errorLines().front();
}
