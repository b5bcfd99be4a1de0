#pragma once
// Structured mutation of scene documents: shared by the scene mutation test and the fuzzer.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace sceneMutation {

// Small, fixed generator: the same variants on every standard library.
struct Rng {
    uint64_t s;
    uint64_t next() {
        s += 0x9e3779b97f4a7c15ull;
        uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }
};

// One random mutation of `doc`; returns what it did, or "" when the pick did not apply.
std::string mutate(nlohmann::json& doc, Rng& rng);

}  // namespace sceneMutation
