#include "tests/support/Harness.h"

// The engine's own tests: its types only.
void harnessTypes(Registry&) {}
