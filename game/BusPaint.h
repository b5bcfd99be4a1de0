#pragma once
#include <cstddef>

// The paint of the five buses, stock and upgraded, as colour text: the one table the garage's
// pictures and the buses in play are both painted from, so a bus looks the same in both.
struct BusPaint {
    static constexpr size_t kCount = 5;
    // The bus's colour; an index outside the table gives bus 0's.
    static const char* of(int bus, bool upgraded) {
        static constexpr const char* kStock[kCount] = {"#F2B705", "#E53935", "#1E6FD9", "#43A047", "#F5F5F5"};
        static constexpr const char* kUpgraded[kCount] = {"#FB8C00", "#8E24AA", "#00ACC1", "#C0CA33", "#546E7A"};
        const size_t i = bus >= 0 && static_cast<size_t>(bus) < kCount ? static_cast<size_t>(bus) : 0;
        return upgraded ? kUpgraded[i] : kStock[i];
    }
};
