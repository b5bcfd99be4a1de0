#pragma once
#include <string>

#include "platform/services/UrlOpener.h"

// Desktop: hands the address to a launcher program (xdg-open) as its single argument, started
// with posix_spawn: no shell ever sees the address. The launcher is reaped off the main loop.
// Store addresses (market://) go as their web form, which a desktop's browser can open.
class SystemUrlOpener : public UrlOpener {
public:
    explicit SystemUrlOpener(std::string launcher = "xdg-open") : launcher_(std::move(launcher)) {}
    bool open(const std::string& address) override;

private:
    std::string launcher_;
};
