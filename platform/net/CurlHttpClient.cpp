#include "platform/net/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/services/SharedLibrary.h"

// The libcurl functions the client calls, looked up when the first request is made. Members are
// named apart from curl's own, which its header may define as macros.
struct CurlHttpClient::Api {
// clang-format off
#define BUSGAME_CURL_FUNCTIONS(X) \
    X(globalInit, curl_global_init) \
    X(easyInit, curl_easy_init) \
    X(easySetopt, curl_easy_setopt) \
    X(easyGetinfo, curl_easy_getinfo) \
    X(easyCleanup, curl_easy_cleanup) \
    X(easyStrerror, curl_easy_strerror) \
    X(multiInit, curl_multi_init) \
    X(multiAddHandle, curl_multi_add_handle) \
    X(multiRemoveHandle, curl_multi_remove_handle) \
    X(multiPerform, curl_multi_perform) \
    X(multiInfoRead, curl_multi_info_read) \
    X(multiCleanup, curl_multi_cleanup)
// clang-format on
#define BUSGAME_MEMBER(member, name) decltype(&name) member = nullptr;
    BUSGAME_CURL_FUNCTIONS(BUSGAME_MEMBER)
#undef BUSGAME_MEMBER
};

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
// One table per library name, kept for the process: opened, and curl set up, on first use.
const CurlHttpClient::Api* loadApi(const std::string& soname, std::string& error) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<CurlHttpClient::Api>> loaded;
    std::lock_guard lock(mutex);
    if (auto it = loaded.find(soname); it != loaded.end()) return it->second.get();
    auto api = std::make_unique<CurlHttpClient::Api>();
#ifdef BUSGAME_LINKED_LIBRARIES
    // Linked at build time (a platform without dlopen): the name is not used.
#define BUSGAME_FILL(member, name) api->member = &name;
    BUSGAME_CURL_FUNCTIONS(BUSGAME_FILL)
#undef BUSGAME_FILL
#else
#define BUSGAME_NAME(member, name) #name,
    static const char* const kNames[] = {BUSGAME_CURL_FUNCTIONS(BUSGAME_NAME)};
#undef BUSGAME_NAME
    constexpr size_t kCount = sizeof(kNames) / sizeof(kNames[0]);
    void* slots[kCount] = {};
    if (!openSharedLibrary(soname, kNames, slots, kCount, error)) return nullptr;
    size_t i = 0;
#define BUSGAME_FILL(member, name) api->member = reinterpret_cast<decltype(&name)>(slots[i++]);
    BUSGAME_CURL_FUNCTIONS(BUSGAME_FILL)
#undef BUSGAME_FILL
#endif
    if (api->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = soname + " could not be started";
        return nullptr;
    }
    return (loaded[soname] = std::move(api)).get();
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

// libcurl reads a timeout of 0 as its default or as no limit, so 0 seconds becomes 1 ms; 2.5 gives
// 2500.
long millis(double seconds) { return static_cast<long>(std::clamp(seconds, 0.001, 86400.0) * 1000); }
}  // namespace

CurlHttpClient::CurlHttpClient(std::string library) : library_(std::move(library)) {}

bool CurlHttpClient::start(std::string& error) {
    if (multi_) return true;
    if (!startError_.empty()) {
        error = startError_;
        return false;
    }
    std::string why;
    api_ = loadApi(library_, why);
    if (api_ && !(multi_ = api_->multiInit())) why = "curl_multi_init failed";
    if (!multi_) {
        // Said once for every request: a missing library stays missing for this run.
        startError_ = error = "HTTP client could not start: " + why;
        return false;
    }
    return true;
}

CurlHttpClient::~CurlHttpClient() {
    auto* m = static_cast<CURLM*>(multi_);
    for (auto& t : transfers_) {
        api_->multiRemoveHandle(m, t->easy);
        api_->easyCleanup(t->easy);
        t->response->networkError = true;
        t->response->error = "Cancelled: " + t->response->url;
        t->response->finished = true;
    }
    transfers_.clear();
    if (m) api_->multiCleanup(m);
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
    if (std::string why; !start(why)) return fail(why + ": " + url);
    auto t = std::make_unique<Transfer>();
    t->easy = api_->easyInit();
    if (!t->easy) return fail("HTTP client could not start a request");
    t->response = r;
    t->maxBody = limits.maxBodyBytes;
    CURL* e = t->easy;
    api_->easySetopt(e, CURLOPT_URL, url.c_str());
    api_->easySetopt(e, CURLOPT_HTTPGET, 1L);
    api_->easySetopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    api_->easySetopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api_->easySetopt(e, CURLOPT_FOLLOWLOCATION, limits.maxRedirects > 0 ? 1L : 0L);
    api_->easySetopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, limits.maxRedirects)));
    api_->easySetopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    api_->easySetopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    api_->easySetopt(e, CURLOPT_NOSIGNAL, 1L);
    api_->easySetopt(e, CURLOPT_CONNECTTIMEOUT_MS, millis(limits.connectTimeoutSeconds));
    api_->easySetopt(e, CURLOPT_TIMEOUT_MS, millis(limits.deadlineSeconds));
    api_->easySetopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api_->easySetopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(limits.lowSpeedSeconds + 0.5)));
    api_->easySetopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    api_->easySetopt(e, CURLOPT_WRITEFUNCTION, onBody);
    api_->easySetopt(e, CURLOPT_WRITEDATA, t.get());
    api_->easySetopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    api_->easySetopt(e, CURLOPT_HEADERDATA, t.get());
    api_->easySetopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    api_->easySetopt(e, CURLOPT_PRIVATE, t.get());
    // Decoding compressed bodies would let a small answer grow past the cap unseen.
    api_->easySetopt(e, CURLOPT_ACCEPT_ENCODING, nullptr);
    if (api_->multiAddHandle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        api_->easyCleanup(e);
        return fail("HTTP client could not queue a request: " + url);
    }
    transfers_.push_back(std::move(t));
    return r;
}

void CurlHttpClient::poll() {
    if (!multi_ || transfers_.empty()) return;
    auto* m = static_cast<CURLM*>(multi_);
    int running = 0;
    api_->multiPerform(m, &running);
    int queued = 0;
    while (CURLMsg* msg = api_->multiInfoRead(m, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        api_->easyGetinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (t) finish(*t, msg->data.result);
    }
}

void CurlHttpClient::finish(Transfer& t, int code) {
    HttpResponse& r = *t.response;
    auto result = static_cast<CURLcode>(code);
    if (result == CURLE_OK) {
        api_->easyGetinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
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
            std::string detail = t.errorBuffer[0] ? t.errorBuffer : api_->easyStrerror(result);
            r.error = "Download failed (" + detail + "): " + r.url;
        }
        // A failed transfer's partial body is worth nothing and must not pass for content.
        r.body.clear();
    }
    r.finished = true;
    api_->multiRemoveHandle(static_cast<CURLM*>(multi_), t.easy);
    api_->easyCleanup(t.easy);
    t.easy = nullptr;
    transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(),
                                    [&](const std::unique_ptr<Transfer>& p) { return p.get() == &t; }),
                     transfers_.end());
}
