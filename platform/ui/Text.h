#pragma once
#include <string>

#include "platform/ui/Widget.h"

// A label.
class Text : public Widget {
public:
    std::string text;
    int fontSize = 32;
};
