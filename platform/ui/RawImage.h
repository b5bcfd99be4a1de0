#pragma once
#include <memory>
#include <string>

#include "platform/media/Texture2D.h"
#include "platform/ui/Widget.h"

class Registry;

// A picture loaded at run time (downloaded promotion pictures).
class RawImage : public Widget {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    std::string texture;  // a loaded picture's name or file path
    // The decoded picture on show; none leaves the widget blank.
    std::shared_ptr<const Texture2D> picture;
};
