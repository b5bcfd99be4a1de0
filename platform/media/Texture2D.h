#pragma once
#include <cstdint>
#include <vector>

// A picture decoded at run time: 8-bit RGBA rows from the top. Starts as a 2 by 2 placeholder;
// decoding resizes it to the picture.
struct Texture2D {
    int width = 2;
    int height = 2;
    std::vector<uint8_t> rgba = std::vector<uint8_t>(2 * 2 * 4, 0);
};
