#include "app/Runner.h"

// The headless runner and autopilot on their own, linked without SDL or GL (CI, servers).
int main(int argc, char** argv) {
    RunOptions o;
    if (int rc = parseArgs(argc, argv, false, o); rc >= 0) return rc;
    return runHeadless(o);
}
