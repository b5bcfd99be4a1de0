#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/services/HttpClient.h"

// HTTP GET through the browser's fetch (Emscripten's fetch API). The browser follows redirects
// and enforces its own rules on other origins (a content server answers with CORS headers);
// answers land in poll() on the main loop like the desktop's. A body past the size limit, a
// request past the deadline or a fetch that fails is a network error; a complete answer whose
// status is not 2xx is an HTTP error.
class WebHttpClient : public HttpClient {
public:
    WebHttpClient();
    ~WebHttpClient() override;
    std::shared_ptr<HttpResponse> get(const std::string& url, const HttpLimits& limits) override;
    void poll() override;

    struct Request;

private:
    std::vector<std::unique_ptr<Request>> inFlight_;
};
