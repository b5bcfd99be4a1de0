#pragma once
// Lamp materials of one traffic-light pole, as indices into signals_materials, for junction tests.
// Only game test programs include this (it names a game class).
#include <ostream>

#include "route/SignalsHandling.h"

struct Lamps {
    int green, red, amber;
    bool operator==(const Lamps&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Lamps& l) {
    return os << "{" << l.green << ", " << l.red << ", " << l.amber << "}";
}

inline constexpr int GL = SignalsHandling::GreenLit, GD = SignalsHandling::GreenDark, RL = SignalsHandling::RedLit,
                     RD = SignalsHandling::RedDark, AL = SignalsHandling::AmberLit, AD = SignalsHandling::AmberDark;
