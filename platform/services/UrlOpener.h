#pragma once
#include <string>
#include <vector>

// Opens an address for the player (browser, app store). Only http, https and market
// addresses are opened, and never through a shell.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the address is refused or could not be handed over.
    virtual bool open(const std::string& url) = 0;
    // http://, https:// or market:// (lower case) followed by something, no control characters
    // or spaces, at most kMaxLength characters.
    static bool allowed(const std::string& url);
    static constexpr size_t kMaxLength = 4096;
};
