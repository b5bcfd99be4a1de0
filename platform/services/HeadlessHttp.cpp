/*
 * Answers requests from a table of scripted replies without any network. get works out the whole
 * response at once, but only the next poll marks it finished, so callers still go through a
 * waiting phase.
 */
#include "platform/services/HeadlessHttp.h"

std::shared_ptr<HttpResponse> HeadlessHttp::get(const std::string& url, const HttpLimits& limits) {
    auto r = std::make_shared<HttpResponse>();
    r->url = url;
    requested.push_back(url);
    auto it = scripted_.find(url);
    // The address is checked before the script, so a scripted reply cannot bypass the refusal. A
    // scripted status of 0 acts as no network.
    if (!allowedUrl(url)) {
        r->networkError = true;
        r->error = "Refused address (http and https only): " + url;
    } else if (it == scripted_.end() || it->second.status == 0) {
        r->networkError = true;
        r->error = "No network: " + url;
    } else if (it->second.body.size() > limits.maxBodyBytes) {
        r->networkError = true;
        r->error = "Response body over " + std::to_string(limits.maxBodyBytes) + " bytes: " + url;
    } else {
        r->status = it->second.status;
        r->httpError = r->status < 200 || r->status > 299;
        // The body is kept for error statuses such as 404 too.
        r->body = it->second.body;
        if (r->httpError) r->error = "HTTP " + std::to_string(r->status) + ": " + url;
    }
    pending_.push_back(r);
    return r;
}

void HeadlessHttp::poll() {
    for (auto& r : pending_) r->finished = true;
    pending_.clear();
}

void HeadlessHttp::respond(const std::string& url, long status, std::string body) {
    scripted_[url] = {status, std::move(body)};
}
