/*
 * Sends a broken promise to the installed handler, or prints it and aborts when none is set.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzEntries.h"

namespace fuzzing {
namespace {
std::function<void(const std::string&)>& handler() {
    // Built on first use, so it is ready even for calls during static initialisation.
    static std::function<void(const std::string&)> h;
    return h;
}
}  // namespace

void setFailureHandler(std::function<void(const std::string&)> h) { handler() = std::move(h); }

void fail(const std::string& what) {
    if (handler()) return handler()(what);
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzzing
