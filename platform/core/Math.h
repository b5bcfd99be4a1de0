/*
 * Brings glm's vector and quaternion types into the global namespace.
 */
#pragma once
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// Axis conventions: +Z forward, +Y up, +X right.
inline constexpr vec3 kForward{0, 0, 1};
inline constexpr vec3 kUp{0, 1, 0};
inline constexpr vec3 kRight{1, 0, 0};

// Takes degrees; the X turn applies first, then Y, then Z.
inline quat eulerDegrees(vec3 deg) { return quat(glm::radians(deg)); }
