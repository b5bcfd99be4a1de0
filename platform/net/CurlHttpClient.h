#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/services/HttpClient.h"

// The real HTTP client: libcurl's multi interface, driven by poll() on the main loop, so no
// thread of ours exists and results land between frames. TLS peers are verified; only http
// and https are spoken, redirects included.
class CurlHttpClient : public HttpClient {
public:
    CurlHttpClient();
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::shared_ptr<HttpResponse> get(const std::string& url, const HttpLimits& limits) override;
    void poll() override;
    size_t inFlight() const { return transfers_.size(); }

    struct Transfer;  // one easy handle and the response it fills

private:
    void finish(Transfer& t, int curlCode);

    void* multi_ = nullptr;  // CURLM*
    std::vector<std::unique_ptr<Transfer>> transfers_;
};
