#pragma once
#include <vector>

// The GLSL ES 3.00 programs of the GLES renderer; kept as text so tests can check them with a
// reference compiler.
struct ShaderSource {
    const char* name;
    const char* vertex;
    const char* fragment;
};

const std::vector<ShaderSource>& shaderSources();
