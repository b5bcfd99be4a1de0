#pragma once
#include <string>
#include <vector>

#include "platform/services/UrlOpener.h"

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
