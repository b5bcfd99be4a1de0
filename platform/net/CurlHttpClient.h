#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/services/HttpClient.h"

// The real HTTP client: libcurl's multi interface, driven by poll() on the main loop, so no
// thread of ours exists and results land between frames. TLS peers are verified; only http
// and https are spoken, redirects included.
//
// libcurl is opened by the first request, not at launch: a run that downloads nothing never
// loads it or the TLS and name libraries under it. Without it every request fails at once with
// the reason, and the game goes on without its downloads.
inline constexpr const char* kCurlLibrary = "libcurl.so.4";

class CurlHttpClient : public HttpClient {
public:
    // `library`: the file name libcurl is opened by.
    explicit CurlHttpClient(std::string library = kCurlLibrary);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::shared_ptr<HttpResponse> get(const std::string& url, const HttpLimits& limits) override;
    void poll() override;
    size_t inFlight() const { return transfers_.size(); }

    struct Transfer;  // one easy handle and the response it fills
    struct Api;       // the library's functions

private:
    bool start(std::string& error);
    void finish(Transfer& t, int curlCode);

    std::string library_;
    std::string startError_;  // set: the library could not be opened, and will not be tried again
    const Api* api_ = nullptr;
    void* multi_ = nullptr;  // CURLM*
    std::vector<std::unique_ptr<Transfer>> transfers_;
};
