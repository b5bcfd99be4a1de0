#include "platform/desktop/SystemUrlOpener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/Harness.h"

namespace {

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

}  // namespace

TEST(UrlOpenerTest, SystemOpenerHandsTheAddressOverAsOneArgumentWithoutAShell) {
    Harness h;  // for its temporary folder
    const auto dir = h.dataDir();
    const auto launcher = dir / "fake-open";
    const auto out = dir / "args.txt";
    // Writes how many arguments it got, then each on its own line.
    writeFile(launcher, "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                            out.string() + ".tmp' && mv '" + out.string() + ".tmp' '" + out.string() + "'\n");
    ASSERT_EQ(chmod(launcher.c_str(), 0755), 0);

    const std::string url = "https://x.example/a;touch${IFS}" + (dir / "pwned").string() + "&&$(id)|`id`'\"";
    SystemUrlOpener opener(launcher.string());
    ASSERT_TRUE(opener.open(url));
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readFile(out), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));

    // A store address goes as its web page, and the shipped privacy policy as a local page.
    for (const auto& [given, handed] : std::vector<std::pair<std::string, std::string>>{
             {"market://details?id=com.busgame.citybus",
              "https://play.google.com/store/apps/details?id=com.busgame.citybus"},
             {"file:///usr/share/busgame/privacy.html", "file:///usr/share/busgame/privacy.html"}}) {
        std::filesystem::remove(out);
        ASSERT_TRUE(opener.open(given)) << given;
        for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(readFile(out), "1\n" + handed + "\n");
    }

    // Refused addresses never reach the launcher; a missing launcher is a failure, not a crash.
    std::filesystem::remove(out);
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    EXPECT_FALSE(opener.open("https://a b"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(SystemUrlOpener((dir / "no-such-launcher").string()).open("https://a"));
}
