/*
 * Starts browser fetches and reports their outcome through response objects the caller already
 * holds. get() returns at once, with the response finished only if the request could not be
 * started. The fetch callback merely marks a request as ended; poll() then fills in the response
 * and frees the fetch, so answers arrive only while poll() keeps being called.
 */
#include "platform/web/WebHttpClient.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

struct WebHttpClient::Request {
    std::shared_ptr<HttpResponse> response;
    size_t maxBody = 0;
    emscripten_fetch_t* fetch = nullptr;
    bool ended = false;
};

namespace {
// Serves success and failure alike, since poll() tells them apart by status and size.
void ended(emscripten_fetch_t* f) { static_cast<WebHttpClient::Request*>(f->userData)->ended = true; }
}  // namespace

WebHttpClient::WebHttpClient() = default;

WebHttpClient::~WebHttpClient() {
    for (auto& r : inFlight_)
        if (r->fetch) emscripten_fetch_close(r->fetch);  // the browser drops it; no callback follows
}

std::shared_ptr<HttpResponse> WebHttpClient::get(const std::string& url, const HttpLimits& limits) {
    auto response = std::make_shared<HttpResponse>();
    response->url = url;
    if (!allowedUrl(url)) {
        response->finished = response->networkError = true;
        response->error = "not an http or https address: " + url;
        return response;
    }
    auto request = std::make_unique<Request>();
    request->response = response;
    request->maxBody = limits.maxBodyBytes;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // A deadline of 0.25 s becomes 250 ms. The minimum of 1 matters because a browser request
    // takes a timeout of 0 as no timeout.
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(1.0, limits.deadlineSeconds * 1000));
    // The callback finds its request through this pointer; the unique_ptr keeps the address steady
    // when inFlight_ moves its elements.
    attr.userData = request.get();
    attr.onsuccess = ended;
    attr.onerror = ended;
    request->fetch = emscripten_fetch(&attr, url.c_str());
    if (!request->fetch) {
        response->finished = response->networkError = true;
        response->error = "cannot start a request for " + url;
        return response;
    }
    inFlight_.push_back(std::move(request));
    return response;
}

void WebHttpClient::poll() {
    std::erase_if(inFlight_, [](const std::unique_ptr<Request>& r) {
        if (!r->ended) return false;
        emscripten_fetch_t* f = r->fetch;
        HttpResponse& out = *r->response;
        out.finished = true;
        out.status = f->status;
        // Status 0 means that no HTTP answer was obtained. Size is tested before the status range,
        // so an oversized 404 counts as a network error, not an HTTP error.
        if (f->status == 0) {
            out.networkError = true;
            out.error = "cannot reach " + out.url + (f->statusText[0] ? std::string(": ") + f->statusText : "");
        } else if (f->numBytes > r->maxBody) {
            out.networkError = true;
            out.error = out.url + ": answer larger than " + std::to_string(r->maxBody) + " bytes";
        } else if (f->status < 200 || f->status > 299) {
            out.httpError = true;
            out.error = "HTTP " + std::to_string(f->status) + " from " + out.url;
        } else {
            out.body.assign(f->data, static_cast<size_t>(f->numBytes));
        }
        // This frees f->data, so the body must have been copied by now.
        emscripten_fetch_close(f);
        return true;
    });
}
