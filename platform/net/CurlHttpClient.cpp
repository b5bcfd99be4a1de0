/*
 * Runs HTTP GETs without blocking: get queues a request on one libcurl multi handle, and each poll
 * moves the queued transfers on and settles those that ended. Caller and transfer share one
 * response object, so the caller holds it from the start and waits for its finished flag, which is
 * set after status, body and error. A request that cannot be queued comes back as an already
 * finished response carrying the error.
 */
#include "platform/net/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

// libcurl holds raw pointers to this struct and its error buffer, so it lives behind a unique_ptr:
// the vector may reallocate while the address stays put.
struct CurlHttpClient::Transfer {
    CURL* easy = nullptr;
    std::shared_ptr<HttpResponse> response;
    size_t maxBody = 0;
    bool overCap = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {
// curl_global_init has to come before other libcurl calls; call_once lets several clients share
// the one call.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Called from inside curl_multi_perform, often many times per body. With a cap of 100 and 90 bytes
// held, a chunk of 10 is kept and one of 11 is refused whole. The flag tells finish that the cap,
// not the network, ended the transfer.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlHttpClient::Transfer*>(user);
    size_t n = size * count;
    std::string& body = t->response->body;
    if (body.size() + n > t->maxBody) {
        // Servers need not announce the length, so the cap is kept here too.
        t->overCap = true;
        return 0;  // aborts the transfer
    }
    body.append(data, n);
    return n;
}

// libcurl reads a timeout of 0 as its default or as no limit, so 0 seconds becomes 1 ms; 2.5 gives
// 2500.
long millis(double seconds) { return static_cast<long>(std::clamp(seconds, 0.001, 86400.0) * 1000); }
}  // namespace

CurlHttpClient::CurlHttpClient() {
    globalInit();
    multi_ = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
    auto* m = static_cast<CURLM*>(multi_);
    for (auto& t : transfers_) {
        curl_multi_remove_handle(m, t->easy);
        curl_easy_cleanup(t->easy);
        // Callers may still hold these responses; finishing them here keeps anyone from waiting
        // for ever.
        t->response->networkError = true;
        t->response->error = "Cancelled: " + t->response->url;
        t->response->finished = true;
    }
    transfers_.clear();
    if (m) curl_multi_cleanup(m);
}

std::shared_ptr<HttpResponse> CurlHttpClient::get(const std::string& url, const HttpLimits& limits) {
    auto r = std::make_shared<HttpResponse>();
    r->url = url;
    auto fail = [&](std::string why) {
        r->networkError = true;
        r->error = std::move(why);
        r->finished = true;
        return r;
    };
    if (!allowedUrl(url)) return fail("Refused address (http and https only): " + url);
    if (!multi_) return fail("HTTP client could not start");
    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy) return fail("HTTP client could not start a request");
    t->response = r;
    t->maxBody = limits.maxBodyBytes;
    CURL* e = t->easy;
    // libcurl copies string options, so the url need not outlive this call.
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With following off, a 3xx answer is final and finish reports it as an HTTP error.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, limits.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, limits.maxRedirects)));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, millis(limits.connectTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, millis(limits.deadlineSeconds));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounds to whole seconds, 2.6 to 3, and raises 0 to 1, because 0 would switch the stall check
    // off.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(limits.lowSpeedSeconds + 0.5)));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    // Decoding compressed bodies would let a small answer grow past the cap unseen.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, nullptr);
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        // Transfer has no destructor that frees the handle, so it is released by hand here.
        curl_easy_cleanup(e);
        return fail("HTTP client could not queue a request: " + url);
    }
    transfers_.push_back(std::move(t));
    return r;
}

void CurlHttpClient::poll() {
    if (!multi_ || transfers_.empty()) return;
    auto* m = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(m, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        // finish removes the handle, which also invalidates msg, so msg is not read after this
        // call.
        if (t) finish(*t, msg->data.result);
    }
}

// Destroys t with its last statement, so neither t nor r may be used after the erase.
void CurlHttpClient::finish(Transfer& t, int code) {
    HttpResponse& r = *t.response;
    auto result = static_cast<CURLcode>(code);
    if (result == CURLE_OK) {
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
        // An HTTP error keeps its body, unlike a failed transfer.
        if (r.status < 200 || r.status > 299) {
            r.httpError = true;
            r.error = "HTTP " + std::to_string(r.status) + ": " + r.url;
        }
    } else {
        r.networkError = true;
        if (t.overCap || result == CURLE_FILESIZE_EXCEEDED) {
            r.error = "Response body over " + std::to_string(t.maxBody) + " bytes: " + r.url;
        } else {
            std::string detail = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(result);
            r.error = "Download failed (" + detail + "): " + r.url;
        }
        // A failed transfer's partial body is worth nothing and must not pass for content.
        r.body.clear();
    }
    r.finished = true;
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(),
                                    [&](const std::unique_ptr<Transfer>& p) { return p.get() == &t; }),
                     transfers_.end());
}
