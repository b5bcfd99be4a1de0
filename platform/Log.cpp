/*
 * Keeps info and error lines in separate lists, which contains searches together.
 */
#include "platform/Log.h"

#include <cstdio>

void Log::info(std::string_view line) {
    lines_.emplace_back(line);
    // A string_view need not end in a zero byte, so its length is passed as the precision.
    if (echo_) std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
}

void Log::error(std::string_view line) {
    errors_.emplace_back(line);
    if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

bool Log::contains(std::string_view part) const {
    for (const auto* list : {&lines_, &errors_})
        for (const auto& l : *list)
            if (l.find(part) != std::string::npos) return true;
    return false;
}

void Log::clear() {
    lines_.clear();
    errors_.clear();
}
