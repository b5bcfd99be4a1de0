#pragma once
#include <string>

// One named link of a rich text and the address it opens.
struct HyperLinkDetails {
    std::string hyperlinkName;
    std::string hyperlinkURL;
};
