#include "platform/services/UrlOpener.h"

namespace {
bool localDocument(const std::string& url) {
    const std::string path = url.substr(7);
    if (path.empty() || path[0] != '/') return false;
    // Only pages: a launcher handed a script or a program could run it.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.compare(dot, std::string::npos, ".html") != 0) return false;
    return path.find("/../") == std::string::npos && path.find("/./") == std::string::npos &&
           path.find("%2e") == std::string::npos && path.find("%2E") == std::string::npos &&
           path.find('?') == std::string::npos && path.find('#') == std::string::npos;
}
}  // namespace

bool UrlOpener::allowed(const std::string& url) {
    if (url.size() > kMaxLength) return false;
    if (url.rfind("file://", 0) == 0) {
        for (unsigned char c : url)
            if (c <= 0x20 || c == 0x7f) return false;
        return localDocument(url);
    }
    for (const char* scheme : {"https://", "http://", "market://"})
        if (url.rfind(scheme, 0) == 0 && url.size() > std::char_traits<char>::length(scheme)) {
            // Control characters and blanks have no place in an address; a launcher or a
            // browser could read them as a second argument or a new line of input.
            for (unsigned char c : url)
                if (c <= 0x20 || c == 0x7f) return false;
            return true;
        }
    return false;
}

std::string UrlOpener::webForm(const std::string& url) {
    const std::string scheme = "market://";
    if (url.rfind(scheme, 0) != 0) return url;
    std::string rest = url.substr(scheme.size());
    // The store app's own pages; "details" and "dev" sit under apps/, "search" does not.
    if (rest.rfind("search", 0) == 0) return "https://play.google.com/store/" + rest;
    return "https://play.google.com/store/apps/" + rest;
}

std::string UrlOpener::fileUrl(const std::string& path) {
    if (path.empty() || path[0] != '/') return {};
    static const char* const kHex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string UrlOpener::resolve(const std::string& value, const std::filesystem::path& folder) {
    if (value.empty() || value.find("://") != std::string::npos) return value;
    if (value.find('/') != std::string::npos || value.find("..") != std::string::npos) return {};
    std::error_code ec;
    std::filesystem::path file = std::filesystem::absolute(folder / value, ec);
    return ec ? std::string() : fileUrl(file.lexically_normal().string());
}
