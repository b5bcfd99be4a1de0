/*
 * Builds request limits from optional settings, keeping a default wherever a value is absent or
 * unusable, and checks the form of an address.
 */
#include "platform/services/HttpClient.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/services/Settings.h"

namespace {
bool positive(const Settings& s, const char* key, double& out, Log& log) {
    std::string v = s.get(key);
    if (v.empty()) return false;
    char* end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    // A nonzero *end catches trailing text such as "10s"; strtod also accepts "inf" and "nan",
    // which the finite check turns away.
    if (end == v.c_str() || *end || !std::isfinite(d) || d <= 0) {
        log.error(std::string("Setting '") + key + "' must be a positive number; '" + v + "' ignored");
        return false;
    }
    out = d;
    return true;
}
}  // namespace

HttpLimits HttpLimits::fromSettings(const Settings& s, Log& log) {
    HttpLimits l;
    double d = 0;
    if (positive(s, "httpConnectTimeoutSeconds", d, log)) l.connectTimeoutSeconds = d;
    if (positive(s, "httpLowSpeedSeconds", d, log)) l.lowSpeedSeconds = d;
    if (positive(s, "httpDeadlineSeconds", d, log)) l.deadlineSeconds = d;
    // The bound is tested before the cast, because converting a double too large for size_t is
    // undefined.
    if (positive(s, "httpMaxBodyBytes", d, log) && d < 1e12) l.maxBodyBytes = static_cast<size_t>(d);
    return l;
}

bool HttpClient::allowedUrl(const std::string& url) {
    if (url.size() > 4096) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    std::string lower;
    for (size_t i = 0; i < url.size() && i < 8; ++i)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    size_t rest = 0;
    if (lower.rfind("http://", 0) == 0)
        rest = 7;
    else if (lower.rfind("https://", 0) == 0)
        rest = 8;
    else
        return false;
    return url.size() > rest && url[rest] != '/';
}
