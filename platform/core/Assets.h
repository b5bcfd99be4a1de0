#pragma once
#include <cstdint>
#include <string>

// Media are named; the desktop build maps names to loaded or generated data, headless keeps names.
struct Sprite {
    std::string name;
    bool operator==(const Sprite&) const = default;
    bool empty() const { return name.empty(); }
};

struct AudioClip {
    std::string name;
    bool operator==(const AudioClip&) const = default;
    bool empty() const { return name.empty(); }
};

// A picture used as a surface texture, by name; the desktop build maps names to loaded images.
struct Texture {
    std::string name;
    bool operator==(const Texture&) const = default;
    bool empty() const { return name.empty(); }
};

// A named mesh or picture's id in the art book it was last drawn with, kept by the component
// that names it so a steady frame looks nothing up: the name it was found for and the book's
// version tell when it is stale (a swapped sprite, art added later).
struct ArtCache {
    std::string name;
    uint64_t book = 0;  // the book's version when found; 0: never found
    uint32_t id = 0;
};
