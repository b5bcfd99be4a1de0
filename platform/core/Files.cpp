#include "platform/core/Files.h"

#include <fstream>
#include <sstream>

namespace {
Files::Reader& current() {
    static Files::Reader reader;
    return reader;
}
}  // namespace

bool Files::read(const std::filesystem::path& file, std::string& out, std::string& error) {
    if (const Reader& r = current()) return r(file, out, error);
    return readFromDisk(file, out, error);
}

void Files::setReader(Reader reader) { current() = std::move(reader); }

bool Files::readFromDisk(const std::filesystem::path& file, std::string& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + file.string();
        return false;
    }
    out = ss.str();
    return true;
}
