#include "app/Runner.h"

// The headless runner on its own, linked without SDL or GL (CI, servers, the autopilot).
int main(int argc, char** argv) {
    RunOptions o;
    if (int rc = parseArgs(argc, argv, false, o)) return rc == 1 ? 0 : rc;
    return runHeadless(o);
}
