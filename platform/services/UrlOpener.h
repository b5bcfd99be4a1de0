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

// Headless: remembers what it was asked to open, and what it refused.
class RecordingUrlOpener : public UrlOpener {
public:
    bool open(const std::string& url) override {
        if (!allowed(url)) {
            refused.push_back(url);
            return false;
        }
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
    std::vector<std::string> refused;
};

// Desktop: hands the address to a launcher program (xdg-open) as its single argument, started
// with posix_spawn: no shell ever sees the address. The launcher is reaped off the main loop.
class SystemUrlOpener : public UrlOpener {
public:
    explicit SystemUrlOpener(std::string launcher = "xdg-open") : launcher_(std::move(launcher)) {}
    bool open(const std::string& url) override;

private:
    std::string launcher_;
};
