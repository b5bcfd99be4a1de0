#pragma once

// The four garage bars of one bus, each a fill fraction 0 to 1.
struct BusSpecifications {
    float topSpeed = 0;
    float acceleration = 0;
    float handling = 0;
    float weight = 0;
};
