#pragma once
#include <string>

class Engine;

namespace fuzzing {

// Loads `text` as the gameplay scene and plays it with the driving controls for `frames`
// frames; a failed load must have said why. False when it did not load.
bool loadAndPlay(Engine& engine, const std::string& text, int frames);

}  // namespace fuzzing
