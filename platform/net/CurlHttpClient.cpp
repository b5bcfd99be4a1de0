#include "platform/net/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>

struct CurlHttpClient::Transfer {
    CURL* easy = nullptr;
    std::shared_ptr<HttpResponse> response;
    size_t maxBody = 0;
    bool overCap = false;
    // The reply's Content-Length values, for the reply being read (each redirect has its own).
    std::string contentLength;
    std::string conflict;  // set: the reply named two lengths
    bool gotBody = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlHttpClient::Transfer*>(user);
    size_t n = size * count;
    std::string& body = t->response->body;
    t->gotBody = true;
    if (body.size() + n > t->maxBody) {
        // Servers need not announce the length, so the cap is kept here too.
        t->overCap = true;
        return 0;  // aborts the transfer
    }
    body.append(data, n);
    return n;
}

std::string trimmed(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r' || v.back() == '\n'))
        v.remove_suffix(1);
    return std::string(v);
}

// Two different lengths leave the reply's end unknown, a way to smuggle a second answer past a
// cache (RFC 9112, section 6.3): such a reply is refused.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlHttpClient::Transfer*>(user);
    const size_t n = size * count;
    const std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        t->contentLength.clear();  // a new reply: a redirect's, or the final one
        return n;
    }
    static constexpr std::string_view kName = "content-length:";
    if (line.size() < kName.size()) return n;
    for (size_t i = 0; i < kName.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != kName[i]) return n;
    // One header may carry a list ("10, 255"): every value must agree.
    std::string_view values = line.substr(kName.size());
    for (size_t start = 0; start <= values.size();) {
        const size_t comma = std::min(values.find(',', start), values.size());
        const std::string value = trimmed(values.substr(start, comma - start));
        start = comma + 1;
        if (value.empty()) continue;
        if (t->contentLength.empty()) {
            t->contentLength = value;
        } else if (value != t->contentLength) {
            t->conflict = t->contentLength + " and " + value;
            return 0;  // aborts the transfer
        }
    }
    return n;
}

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
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, limits.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, limits.maxRedirects)));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, millis(limits.connectTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, millis(limits.deadlineSeconds));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(limits.lowSpeedSeconds + 0.5)));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    // Decoding compressed bodies would let a small answer grow past the cap unseen.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, nullptr);
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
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
        if (t) finish(*t, msg->data.result);
    }
}

void CurlHttpClient::finish(Transfer& t, int code) {
    HttpResponse& r = *t.response;
    auto result = static_cast<CURLcode>(code);
    if (result == CURLE_OK) {
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
        if (r.status < 200 || r.status > 299) {
            r.httpError = true;
            r.error = "HTTP " + std::to_string(r.status) + ": " + r.url;
        }
    } else {
        r.networkError = true;
        if (!t.conflict.empty()) {
            r.error = "Reply refused: it gives two lengths (Content-Length " + t.conflict + "): " + r.url;
        } else if (t.overCap || result == CURLE_FILESIZE_EXCEEDED) {
            r.error = "Response body over " + std::to_string(t.maxBody) + " bytes: " + r.url;
        } else if (result == CURLE_OUT_OF_MEMORY && !t.gotBody) {
            // libcurl's word for a header line longer than it takes (100 kB).
            r.error = "Reply refused: a header line of more than " + std::to_string(CURL_MAX_HTTP_HEADER / 1024) +
                      " kB: " + r.url;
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
