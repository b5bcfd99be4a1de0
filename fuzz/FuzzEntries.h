#pragma once
// The fuzz targets' entry points, one per target. The libFuzzer programs call them, and the
// ordinary test suite replays every committed corpus file through them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace fuzzing {

int sceneText(const uint8_t* data, size_t size);
int sceneMutation(const uint8_t* data, size_t size);
int colour(const uint8_t* data, size_t size);
int store(const uint8_t* data, size_t size);
int image(const uint8_t* data, size_t size);
int zip(const uint8_t* data, size_t size);

// A broken promise (a failed load with no error line, a value that did not come back). The
// fuzzers stop on it; tests turn it into a failure and go on.
void fail(const std::string& what);
void setFailureHandler(std::function<void(const std::string&)> handler);  // empty: abort

}  // namespace fuzzing
