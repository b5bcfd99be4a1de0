#pragma once
#include <memory>
#include <string>

#include "platform/media/Texture2D.h"
#include "platform/ui/Widget.h"

// A picture loaded at run time (downloaded promotion pictures).
class RawImage : public Widget {
public:
    std::string texture;  // a loaded picture's name or file path
    // The decoded picture on show; none leaves the widget blank.
    std::shared_ptr<const Texture2D> picture;
};
