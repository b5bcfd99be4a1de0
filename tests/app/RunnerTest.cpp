/*
 * Starts the built game as a child process and judges it from outside, by its exit code, its two
 * output streams and the files it leaves behind. A shared fixture gives each test a fresh
 * temporary folder, builds the child's arguments and environment, sends its output to files there,
 * waits for it to end and reads those files back. Tests therefore see finished text and not a live
 * stream, and a later run in the same test overwrites the earlier output. The saved progress in
 * that folder does carry over from run to run within a test, which matters where a test checks
 * that none was written.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable; no header is bound to do it.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// An exitCode of -1 means that the child was never started, since a child that ran gives 0 or
// more.
struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs the game binary without a shell, its store in a folder of its own.
class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("BUSGAME_TEST_BIN");
        // An empty variable counts as unset, so the path compiled in by the build is used in both
        // cases.
        if (!bin || !*bin) bin = BUSGAME_BIN;
        bin_ = bin;
        ASSERT_TRUE(fs::is_regular_file(bin_)) << bin_;
        std::string tmpl = (fs::temp_directory_path() / "busgame-runner-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs a writable string, and only afterwards
        // does tmpl hold the real folder name.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // TearDown also runs when an assertion in SetUp failed, and dir_ is then still empty. The
        // error_code overload keeps a failed removal from throwing.
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // `stdoutTo`: where standard output goes instead of a file the result reads. `env`: "NAME=value"
    // sets a variable, "NAME" takes it away. `maxFileBytes`: files the game writes cannot grow past
    // this, as on a full disk.
    RunResult run(const std::vector<std::string>& args, const std::string& stdoutTo = "",
                  const std::vector<std::string>& env = {}, long maxFileBytes = 0) {
        RunResult r;
        const std::string outFile = stdoutTo.empty() ? (dir_ / "out.txt").string() : stdoutTo,
                          errFile = (dir_ / "err.txt").string();
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // A caller's own target is opened without O_TRUNC, as it may be a device. O_CREAT stays
        // on, so a path that does not exist could become an ordinary file; a caller that needs a
        // device checks for it first.
        posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | (stdoutTo.empty() ? O_TRUNC : 0),
                                         0644);
        posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> argStore{bin_};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of argStore, so it must be complete before this loop
        // and outlive the start of the child: a string added later could move the others. The same
        // holds for envStore and envp. Both pointer arrays end with a null, as exec requires.
        for (auto& a : argStore) argv.push_back(a.data());
        argv.push_back(nullptr);
        // These two come first and the parent's own values are filtered out below, so the child
        // cannot reach the real home folder through them.
        std::vector<std::string> envStore{"XDG_DATA_HOME=" + (dir_ / "data").string(), "HOME=" + dir_.string()};
        auto overridden = [&](const char* e) {
            for (const std::string& o : env) {
                // Without a '=' the find gives npos and substr keeps the whole entry, so "DISPLAY"
                // and "DISPLAY=:1" both yield the name DISPLAY.
                const std::string name = o.substr(0, o.find('='));
                // The '=' check makes the name match in full: DISPLAY drops "DISPLAY=:0" but keeps
                // "DISPLAY_X=1". Reading e[name.size()] stays in bounds because the comparison
                // before it has matched that many characters.
                if (std::strncmp(e, name.c_str(), name.size()) == 0 && e[name.size()] == '=') return true;
            }
            return false;
        };
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0 && std::strncmp(*e, "HOME=", 5) != 0 && !overridden(*e))
                envStore.push_back(*e);
        // Bare names add nothing here; having been left out of the copy above is what unsets them.
        for (const std::string& o : env)
            if (o.find('=') != std::string::npos) envStore.push_back(o);
        std::vector<char*> envp;
        for (auto& e : envStore) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        int rc = 0;
        // posix_spawn has no attribute for resource limits, so this case forks and sets the limit
        // by hand between fork and exec.
        if (maxFileBytes > 0) {
            // The limit is the child's alone; a write past it fails as on a full disk.
            pid = fork();
            if (pid == 0) {
                // Soft and hard limit are both set, so an unprivileged child cannot raise its own
                // again. The limit covers the redirected output files too, not just what the game
                // opens itself.
                const rlimit limit{static_cast<rlim_t>(maxFileBytes), static_cast<rlim_t>(maxFileBytes)};
                // By default this signal kills a process that writes past the limit. An ignored
                // signal stays ignored across execve, so in the game the write fails with EFBIG
                // instead, the "File too large" that a case below expects.
                signal(SIGXFSZ, SIG_IGN);
                const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                          err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                // Any failure here ends the child with _exit, which skips the exit handlers and
                // buffered output copied from the test process. The parent then sees exit code 127
                // and not a failure to start.
                if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    _exit(127);
                execve(bin_.c_str(), argv.data(), envp.data());
                _exit(127);
            }
            // posix_spawn returns its error number while fork sets errno; rc brings both to the
            // same form, 0 for success.
            rc = pid > 0 ? 0 : errno;
        } else {
            rc = posix_spawn(&pid, bin_.c_str(), &fa, nullptr, argv.data(), envp.data());
        }
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << bin_;
            return r;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal is reported the way a shell does it: signal 11 gives 139,
        // which cannot be mistaken for the game's own codes 0, 1 and 2.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // With a target of the caller's own, out stays empty, as there may be nothing there to
        // read back.
        if (stdoutTo.empty()) r.out = slurp(outFile);
        r.err = slurp(errFile);
        return r;
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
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
        // regex_match must cover the whole output, so an extra line before or after the summary
        // fails as well. The groups in m point into r.out, which has to stay alive while they are
        // used.
        ASSERT_TRUE(std::regex_match(r.out, m, line)) << "scene " << scene << " printed: [" << r.out << "]";
        EXPECT_EQ(m[1], "30");
        EXPECT_GE(std::stoi(m[2]), 2);
        if (scene == 4)
            // The loading scene moves on to gameplay as soon as its background load is ready,
            // which may or may not be within these frames.
            EXPECT_TRUE(m[3] == "4" || m[3] == "5") << m[3];
        else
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

// --help gives every option one line of its own, and each one it lists is one the program takes.
TEST_F(Runner, HelpListsEveryOptionOnOneLineAndVersionPrintsTheVersion) {
    RunResult r = run({"--help"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> options;
    // Two spaces, the option, perhaps a value name in capitals, then a description. "  --scene N
    // Text" captures "--scene"; a description wrapped onto a second line does not match and fails
    // the test.
    const std::regex optionLine(R"(  (--[a-z-]+)( [A-Z]+)? +\S.*)");
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 110u) << line;
        // rfind with position 0 can only match at the start, so this is a "starts with" test. It
        // is used the same way further down.
        if (line.rfind("usage: ", 0) == 0 || line.rfind("       busgame ", 0) == 0 ||
            line.rfind("With no option", 0) == 0)
            continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, optionLine)) << "not one option a line: '" << line << "'";
        // The option must not have been listed already, so a duplicate line is caught here.
        EXPECT_EQ(std::count(options.begin(), options.end(), m[1].str()), 0) << m[1];
        options.push_back(m[1]);
    }
    for (const char* known : {"--headless", "--scene", "--frames", "--autoplay", "--level", "--mistake", "--screenshot",
                              "--fps", "--version", "--help"})
        EXPECT_NE(std::find(options.begin(), options.end(), known), options.end()) << known;
    for (const std::string& o : options) {
        std::vector<std::string> args{o};
        // Options are tried alone, and one that takes a value is then missing it. That is a
        // different error from an unknown argument, so the exit code is not checked, only that the
        // name was recognised.
        if (o == "--headless") args = {o, "--frames", "1"};
        RunResult each = run(args);
        EXPECT_EQ(each.err.find("unknown argument"), std::string::npos) << o << ": " << each.err;
    }
    // An option the table does not hold is refused, whatever it looks like.
    EXPECT_NE(run({"--headless", "--verbose"}).err.find("unknown argument '--verbose'"), std::string::npos);

    r = run({"--version"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex(R"(busgame \d+\.\d+\.\d+\n)"))) << r.out;
    EXPECT_EQ(run({"--headless", "--version"}).out, r.out);
}

TEST_F(Runner, BadCommandLinesPrintUsageAndFail) {
    // Scenes run from 0 to 5, so 6 is the first one out of range. The twenty nines exceed even an
    // unsigned 64-bit number and must be refused, not wrapped or cut down.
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
        {"--headless", "--autoplay"},
        {"--headless", "--level", "3"},
        {"--headless", "--autoplay", "--level", "20"},
        {"--headless", "--autoplay", "--level", "2", "--mistake", "4"},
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

// Each usage error names the argument that was wrong; numbers are plain decimal digits.
TEST_F(Runner, UsageErrorsNameTheWrongArgument) {
    // The number 100000001 fits in a 32-bit int, so its refusal tests a limit of the program and
    // not an overflow. In the last case the stray "2" must be blamed, not the valid "1" before it.
    const struct {
        std::vector<std::string> args;
        const char* names;
    } cases[] = {
        {{"--headless", "--bogus"}, "'--bogus'"},
        {{"--headless", "--scene", " 1"}, "--scene"},
        {{"--headless", "--scene", "+1"}, "'+1'"},
        {{"--headless", "--scene", "1 "}, "'1 '"},
        {{"--headless", "--frames", "+30"}, "'+30'"},
        {{"--headless", "--frames", " 30"}, "' 30'"},
        {{"--headless", "--frames", "0x10"}, "'0x10'"},
        {{"--headless", "--frames", "-0"}, "'-0'"},
        {{"--headless", "--frames", "100000001"}, "'100000001'"},
        {{"--headless", "--frames"}, "--frames needs a value"},
        {{"--headless", "--scene", "7"}, "--scene"},
        {{"--headless", "--scene", "1", "2"}, "'2'"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (auto& a : c.args) shown += "[" + a + "] ";
        RunResult r = run(c.args);
        // Usage errors have code 2 to themselves; a run that was asked for correctly but failed
        // ends with 1 in the tests below.
        EXPECT_EQ(r.exitCode, 2) << shown;
        // Only the first line counts, because the usage text is printed as well and could mention
        // an option such as --scene by itself. With no newline, substr returns the whole text.
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_NE(first.find(c.names), std::string::npos) << shown << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
    // Leading zeros are still plain digits.
    RunResult r = run({"--headless", "--scene", "03", "--frames", "002"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The summary shows the parsed numbers and not the text given: 002 comes back as 2 and 03 as
    // 3.
    EXPECT_TRUE(std::regex_match(r.out, std::regex(R"(frames=2 objects=\d+ scene=3\n)"))) << r.out;
}

// A summary line that cannot be written is an error, never a silent success.
TEST_F(Runner, FailedSummaryWriteFails) {
    // This device opens normally and fails each write with "no space left", so the fault shows
    // only when the output is really written out.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    for (const auto& args :
         {std::vector<std::string>{"--headless", "--frames", "1"}, std::vector<std::string>{"--help"}}) {
        RunResult r = run(args, "/dev/full");
        EXPECT_EQ(r.exitCode, 1) << args[0] << ": " << r.err;
        EXPECT_NE(r.err.find("could not write to standard output"), std::string::npos) << r.err;
    }
}

// The program's own faults: one line saying what went wrong, the exit code, and no half-written
// file left behind; with no display the autopilot plays instead of an unseen window.
TEST_F(Runner, ProgramFaultsSayWhatWentWrongAndLeaveNothingHalfDone) {
    // These drivers let the windowed path run with neither a display nor a sound device.
    const std::vector<std::string> offscreen{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                             "ASAN_OPTIONS=detect_leaks=0"};
    const std::string shots = (dir_ / "shots").string();
    fs::create_directories(shots);
    // The limit of 20000 bytes lets the picture file be opened and begun before writing fails, so
    // that case exercises the removal of a partial file. A limit of 0 means none.
    const struct {
        const char* name;
        std::vector<std::string> args, env;
        long maxFileBytes;
        int exitCode;
        const char* says;  // in standard error, or standard output when it starts with "out:"
    } cases[] = {
        {"screenshot to a full device",
         {"--scene", "0", "--frames", "2", "--screenshot", "/dev/full"},
         offscreen,
         0,
         1,
         "Screenshot: cannot write /dev/full: No space left on device"},
        {"screenshot on a full disk",
         {"--scene", "0", "--frames", "2", "--screenshot", shots + "/shot.png"},
         offscreen,
         20000,
         1,
         "shot.png: File too large"},
        {"screenshot into a folder that is not there",
         {"--scene", "0", "--frames", "2", "--screenshot", shots + "/missing/shot.png"},
         offscreen,
         0,
         1,
         "No such file or directory"},
        {"no display",
         {},
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ASAN_OPTIONS=detect_leaks=0"},
         0,
         0,
         "out:busgame: no display (DISPLAY and WAYLAND_DISPLAY are unset); the autopilot plays level 1 headless"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run(c.args, "", c.env, c.maxFileBytes);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        const std::string says = c.says;
        if (says.rfind("out:", 0) == 0) {
            EXPECT_EQ(r.out.rfind(says.substr(4), 0), 0u) << r.out;
        } else {
            EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
            // First and last position are equal when the text occurs once, and also when it is
            // absent, as both are then npos.
            EXPECT_EQ(r.err.find("Screenshot:"), r.err.rfind("Screenshot:")) << "said more than once: " << r.err;
        }
        EXPECT_TRUE(fs::is_empty(shots)) << "a half-written picture was left";
    }
    // The autopilot played the first level to its end and left the progress alone.
    fs::remove_all(dir_ / "data");
    // The data folder has just been removed because the runs above share it; a progress.db found
    // now could only come from this run.
    RunResult r = run({}, "", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_NE(r.out.find("\ncompleted in "), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir_ / "data" / "busgame" / "progress.db"));
    // The same screenshot with room to write is whole.
    r = run({"--scene", "0", "--frames", "2", "--screenshot", shots + "/shot.png"}, "", offscreen);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(slurp(shots + "/shot.png").substr(1, 3), "PNG");
    // Exactly one entry means that no temporary file was left beside the finished picture.
    EXPECT_EQ(std::distance(fs::directory_iterator(shots), fs::directory_iterator()), 1);
}

// The autopilot plays a level through the game's controls: a line per event, a last line, and
// success only for a completed level. The player's saved progress is not touched.
TEST_F(Runner, AutoplayPlaysALevelToItsEnd) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* last;
    };
    const Case cases[] = {
        {{"--headless", "--autoplay", "--level", "11"}, 0, "completed in "},
        {{"--headless", "--autoplay", "--level", "1", "--mistake", "2"}, 1, "failed: crash after "},
    };
    for (const Case& c : cases) {
        RunResult r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        ASSERT_FALSE(r.out.empty());
        // Dropping the final newline lets rfind land on the one before the last line:
        // "a\ncompleted in 5\n" gives "completed in 5". For a single line rfind gives npos, and
        // npos + 1 wraps to 0, which takes it whole.
        const std::string body = r.out.substr(0, r.out.size() - 1);
        const std::string last = body.substr(body.rfind('\n') + 1);
        EXPECT_EQ(last.rfind(c.last, 0), 0u) << r.out;
        // The run that ends in a crash must also have got through these events, so failing at once
        // would not pass for the expected failure.
        EXPECT_NE(r.out.find("stop 1 accepted"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("doors open"), std::string::npos) << r.out;
    }
    EXPECT_NE(run(cases[0].args).out.find("cash 5000"), std::string::npos);
    // The folder belongs to this test alone, so this covers all three runs above, the crashed one
    // included.
    EXPECT_FALSE(fs::exists(dir_ / "data" / "busgame" / "progress.db"));
}

}  // namespace
