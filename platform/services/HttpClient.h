#pragma once
#include <cstddef>
#include <memory>
#include <string>

class Settings;
class Log;

// Bounds of one request. A request that runs past any of them fails as a network error.
struct HttpLimits {
    double connectTimeoutSeconds = 10;
    // Below one byte a second for this long: the transfer has stalled.
    double lowSpeedSeconds = 15;
    double deadlineSeconds = 120;
    size_t maxBodyBytes = size_t{32} << 20;
    int maxRedirects = 3;

    // Optional settings "httpConnectTimeoutSeconds", "httpLowSpeedSeconds", "httpDeadlineSeconds",
    // "httpMaxBodyBytes" replace the defaults; a value that is not a positive number is
    // reported and ignored.
    static HttpLimits fromSettings(const Settings& settings, Log& log);
};

// One GET in flight. The client fills it on the main loop (in poll); `done()` lets a routine
// wait for it. A network error is anything short of a complete response: refused, reset,
// timed out, truncated, too large, bad address. An HTTP error is a complete response whose
// status is not 2xx.
struct HttpResponse {
    std::string url;
    bool finished = false;
    bool networkError = false;
    bool httpError = false;
    long status = 0;
    std::string error;  // empty on success
    std::string body;
    bool done() const { return finished; }
    bool ok() const { return finished && !networkError && !httpError; }
};

// HTTP GET, http and https only. Results arrive on the main loop: the engine calls poll()
// once a frame.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual std::shared_ptr<HttpResponse> get(const std::string& url, const HttpLimits& limits) = 0;
    virtual void poll() {}

    // "http://" or "https://" (any letter case), a host, no spaces or control characters.
    static bool allowedUrl(const std::string& url);
};
