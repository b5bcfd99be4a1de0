/*
 * Fills a string map from a JSON object and answers lookups from it; a load overwrites keys it
 * finds and leaves the others as they were.
 */
#include "platform/services/Settings.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

void Settings::load(const std::filesystem::path& file, Log& log, const ContentReader& content) {
    std::string text, error;
    if (!content.read(file, text, error)) return;  // no settings file: every value reads empty
    // The flags turn exceptions off, so bad syntax comes back as a discarded value, and let the
    // file contain comments.
    auto j = nlohmann::json::parse(text, nullptr, false, true);
    if (j.is_discarded() || !j.is_object()) {
        log.error("Settings file " + file.string() + " is not a JSON object; using defaults");
        return;
    }
    for (auto& [k, v] : j.items()) {
        if (v.is_string())
            values_[k] = v.get<std::string>();
        else
            log.error("Setting '" + k + "' in " + file.string() + " is not a string; ignored");
    }
}

std::string Settings::get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}
