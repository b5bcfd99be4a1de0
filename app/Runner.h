#pragma once
#include <cstdio>
#include <string>

// The command line both programs share, and the headless runner and autopilot, which need no
// SDL or GL.
struct RunOptions {
    bool headless = false;
    long scene = 0;
    long frames = 600;
    bool framesGiven = false;
    bool autoplay = false;
    long level = -1, mistake = 0;
    bool human = false;  // the autopilot with a player's reactions
    std::string screenshot;
    long fps = 0;
};

// One line per option.
void printUsage(FILE* to, bool window);
// The version the build was made as (--version).
const char* gameVersion();
// -1 to go on, otherwise the exit code (a bad argument, --help).
int parseArgs(int argc, char** argv, bool window, RunOptions& out);
// The headless runner, or the autopilot with --autoplay.
int runHeadless(const RunOptions& options);
// One line naming what was wrong, then the usage; returns the exit code 2.
int usageError(const std::string& what, bool window);
// Output that went nowhere (a full disk, a closed pipe) is a failure, not a quiet success.
int finishOutput(int code);
