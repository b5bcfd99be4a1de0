#pragma once
#include <string>
#include <vector>

// Opens an address for the player (browser, app store). Only http, https and market
// addresses are opened, and never through a shell.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const std::string& url) = 0;
    static bool allowed(const std::string& url);
};

// Headless: remembers what it was asked to open.
class RecordingUrlOpener : public UrlOpener {
public:
    bool open(const std::string& url) override {
        if (!allowed(url)) return false;
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

// Desktop: hands the address to xdg-open as a single argument (posix_spawn, no shell).
class SystemUrlOpener : public UrlOpener {
public:
    bool open(const std::string& url) override;
};
