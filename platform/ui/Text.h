#pragma once
#include <string>

#include "platform/ui/Widget.h"

// A label.
class Text : public Widget {
public:
    // Labels let pointers through to what lies beneath (a button under its caption).
    Text() { raycastTarget = false; }
    std::string text;
    int fontSize = 32;
};
