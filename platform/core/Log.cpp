/*
 * Keeps info and error lines in separate capped lists and, while echo is on, repeats both on
 * stderr.
 */
#include "platform/core/Log.h"

#include <cstdio>

void Log::keep(std::vector<std::string>& list, std::string_view line) {
    // Trimming precedes the append, so the new line survives: at 10000 entries the first 5000 go,
    // leaving 5001.
    if (list.size() >= static_cast<size_t>(kKeptLines)) list.erase(list.begin(), list.begin() + kKeptLines / 2);
    list.emplace_back(line);
}

void Log::info(std::string_view line) {
    keep(lines_, line);
    // Standard output belongs to the program (the runner's summary, the autopilot's lines).
    if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void Log::error(std::string_view line) {
    keep(errors_, line);
    // The explicit length is needed because a string_view need not end in a null.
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
