#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/HttpClient.h"

// Headless: no network. Every request is recorded; it is answered on the next poll with the
// response a test scripted for its address, or else with a network error.
class HeadlessHttp : public HttpClient {
public:
    std::shared_ptr<HttpResponse> get(const std::string& url, const HttpLimits& limits) override;
    void poll() override;

    // Scripts the answer for an address: a status and a body (status 0: a network error).
    void respond(const std::string& url, long status, std::string body);

    std::vector<std::string> requested;

private:
    struct Scripted {
        long status = 0;
        std::string body;
    };
    std::map<std::string, Scripted> scripted_;
    std::vector<std::shared_ptr<HttpResponse>> pending_;
};
