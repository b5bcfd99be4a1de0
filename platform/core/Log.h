#pragma once
#include <string>
#include <string_view>
#include <vector>

// Plain message lines: info to stdout, errors to stderr. Recent lines are also kept so that
// tests can read what was said; `setEcho(false)` keeps a test run quiet.
class Log {
public:
    // A long session must not grow without bound: past this many lines the oldest half goes.
    static constexpr int kKeptLines = 10000;

    void info(std::string_view line);
    void error(std::string_view line);

    void setEcho(bool echo) { echo_ = echo; }
    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<std::string>& errors() const { return errors_; }
    bool contains(std::string_view part) const;  // in either list
    void clear();

private:
    static void keep(std::vector<std::string>& list, std::string_view line);
    bool echo_ = true;
    std::vector<std::string> lines_;
    std::vector<std::string> errors_;
};
