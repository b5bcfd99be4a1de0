#pragma once
#include <filesystem>
#include <string>

#include "platform/services/UrlOpener.h"

// The browser: an address opens in a new tab (window.open, no link back to the game's page).
// Store addresses go as their web form. A document of the content folder (the privacy policy)
// is a page served beside the game, so file://<content>/NAME opens NAME next to the page.
class WebUrlOpener : public UrlOpener {
public:
    explicit WebUrlOpener(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}
    bool open(const std::string& address) override;
    // What the tab is given for an address; empty when it is refused.
    std::string pageAddress(const std::string& address) const;

private:
    std::filesystem::path contentDir_;
};
