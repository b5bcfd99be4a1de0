#pragma once
#include <string>

#include "platform/ui/Widget.h"

// A picture loaded at run time (downloaded promotion pictures).
class RawImage : public Widget {
public:
    std::string texture;  // a loaded picture's name or file path
};
