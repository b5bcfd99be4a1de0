#pragma once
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
