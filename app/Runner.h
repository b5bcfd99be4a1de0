#pragma once
#include <cstdio>
#include <string>

// The command line both programs share, and the headless runner that needs no SDL or GL.
struct RunOptions {
    bool headless = false;
    long scene = 0;
    long frames = 600;
    bool framesGiven = false;
    std::string screenshot;
    long fps = 0;
};

void printUsage(FILE* to, bool window);
// 0 to go on, otherwise the exit code (a bad argument, --help).
int parseArgs(int argc, char** argv, bool window, RunOptions& out);
int runHeadless(const RunOptions& options);
