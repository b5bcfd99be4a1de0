#pragma once
#include <string>

#include "platform/ui/Widget.h"

class Registry;

// A label.
class Text : public Widget {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    // Labels let pointers through to what lies beneath (a button under its caption).
    Text() { raycastTarget = false; }
    std::string text;
    int fontSize = 32;
    // "Sans" (DejaVu Sans) or "Mono" (DejaVu Sans Mono, for figures that must not jitter).
    std::string font = "Sans";
};
