#include "platform/services/Settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"

void Settings::load(const std::filesystem::path& file, Log& log) {
    std::ifstream in(file);
    if (!in) return;  // no settings file: every value reads empty
    std::stringstream ss;
    ss << in.rdbuf();
    auto j = nlohmann::json::parse(ss.str(), nullptr, false, true);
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
