#pragma once
#include <filesystem>

#include "platform/core/ContentReader.h"
#include <map>
#include <string>

class Log;

// Addresses and other values that are settings rather than scene content, read from
// content/settings.json (a flat object of strings). Without the file every value reads empty;
// a damaged file, or a value that is not a string, is reported and left out.
class Settings {
public:
    void load(const std::filesystem::path& file, Log& log, const ContentReader& content = ContentReader());
    std::string get(const std::string& key) const;
    void set(const std::string& key, std::string value) { values_[key] = std::move(value); }

private:
    std::map<std::string, std::string> values_;
};
