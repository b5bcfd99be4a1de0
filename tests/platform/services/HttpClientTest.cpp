/*
 * Checks the HTTP client against servers on the loopback address that answer properly or fail in a
 * chosen way. get returns a shared response at once; for a queued request it is filled in only
 * while poll runs, so the tests poll in a loop, as a game's main loop would. One server is built
 * on an HTTP library, and another writes raw bytes for replies such a library would not produce.
 * The last tests cover the address check and the scripted client that needs no network.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include <chrono>
#include <thread>

#include "platform/net/CurlHttpClient.h"
#include "platform/services/HeadlessHttp.h"
#include "tests/support/LocalServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Polls as the main loop would, until the answer is in (or the test gives up).
void await(CurlHttpClient& http, const std::shared_ptr<HttpResponse>& r, double wallSeconds = 10) {
    // Bounds the wait on a steady clock, which changes to the system time do not affect. Giving up
    // is not reported here, so callers check done() themselves.
    auto until = Clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!r->done() && Clock::now() < until) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Small limits that let the faults show quickly. The deadline of 0.5 s is shorter than the 5 s
// low-speed limit, so a stalled body runs into the deadline first. The cap of 64 * 1024 is the
// 65536 expected in the error text.
HttpLimits shortLimits() {
    HttpLimits l;
    l.connectTimeoutSeconds = 2;
    l.lowSpeedSeconds = 5;
    l.deadlineSeconds = 0.5;
    l.maxBodyBytes = 64 * 1024;
    return l;
}

// Routes for every way a server can let a download down.
void addFaultRoutes(LocalServer& s) {
    auto& srv = s.server;
    srv.Get("/ok",
            [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "application/zip"); });
    srv.Get("/error", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("oops", "text/plain");
    });
    // 200 KiB with its length announced, about three times the cap, so it can be refused from the
    // header alone.
    srv.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(200 * 1024, 'x'), "application/zip");
    });
    // No length announced: the cap must hold while the body streams.
    srv.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
        // The provider is called again with the offset reached so far. Four parts of 16 KiB fill
        // the 64 KiB cap exactly and the fifth exceeds it; the end at 1 MiB only keeps the route
        // finite for a client that reads on.
        res.set_chunked_content_provider("application/zip", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 1024 * 1024) {
                sink.done();
                return true;
            }
            std::string part(16 * 1024, 'y');
            return sink.write(part.data(), part.size());
        });
    });
    srv.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(10000, "application/zip", [](size_t offset, size_t, httplib::DataSink& sink) {
            // 10000 bytes are announced and 4000 sent, so the client is left 6000 short.
            if (offset > 0) return false;  // closes the connection half-way
            std::string part(4000, 'z');
            return sink.write(part.data(), part.size());
        });
    });
    // Copied into the handlers, which run after this function has returned. The server object
    // therefore has to outlive its requests.
    LocalServer* self = &s;
    // Holds the body back for half a minute: only the deadline ends it within the test's patience.
    srv.Get("/stall", [self](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(10000, "application/zip", [self](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0) {
                std::string part(100, 's');
                return sink.write(part.data(), part.size());
            }
            // 3000 waits of 10 ms make the half minute. Checking the stop flag and the connection
            // on each turn keeps a finished test from waiting for the rest of it.
            for (int i = 0; i < 3000 && !self->stopping && sink.is_writable(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return false;
        });
    });
    // Redirects to itself without end, so the client needs a limit on redirects.
    srv.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    // The first address is plain HTTP and passes the check in get; the forbidden scheme appears
    // only in the redirect, so that has to be restricted as well.
    srv.Get("/to-file",
            [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    srv.Get("/hop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
}

// A server that answers with bytes of its own, for replies no HTTP library would write: by the
// request's path, two Content-Length headers, a list of two lengths, or a header line that
// never ends.
class RawServer {
public:
    // The port is left at 0, so the system picks a free one and getsockname reads it back. listen
    // comes before the thread starts: a client may connect as soon as the constructor returns, and
    // waits in the queue until accept.
    RawServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 8);
        socklen_t len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~RawServer() {
        // The order matters. The flag ends a running endless-header reply, shutdown makes a
        // blocked accept return with an error, which closing alone would not ensure, and join
        // comes last because the thread still uses the members.
        stopping_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    // Runs on its own thread and handles one connection at a time: read the request, send the
    // reply for its path, close. An unknown path gets no reply, just the close.
    void serve() {
        for (;;) {
            const int c = accept(listener_, nullptr, nullptr);
            if (c < 0) return;
            std::string request;
            char buf[4096];
            // A request may arrive in several pieces; the blank line marks the end of its headers.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            // True only if all bytes were taken. MSG_NOSIGNAL turns a connection the client has
            // dropped into an error return instead of a SIGPIPE that would end the test program.
            auto send = [&](const std::string& bytes) {
                return ::send(c, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
            };
            // As long as the larger of the two lengths. A client that believed the 10 would take a
            // cut-off body for a complete one.
            const std::string body(255, 'z');
            // The space after the path belongs to the match, so a longer path with the same
            // beginning does not fit.
            if (request.find("GET /two-lengths ") == 0) {
                send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nContent-Length: 255\r\n\r\n" + body);
            } else if (request.find("GET /length-list ") == 0) {
                send("HTTP/1.1 200 OK\r\nContent-Length: 10, 255\r\n\r\n" + body);
            } else if (request.find("GET /same-length-twice ") == 0) {
                send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello");
            } else if (request.find("GET /endless-header ") == 0) {
                send("HTTP/1.1 200 OK\r\nX-Endless: ");
                const std::string more(16 * 1024, 'a');
                // Up to 256 * 16 KiB = 4 MiB without a line end. The client is expected to give up
                // just past 100 kB, after about seven parts, and the failing send then ends the
                // loop.
                for (int i = 0; i < 256 && !stopping_ && send(more); ++i) {}
            }
            close(c);
        }
    }
    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it on the test's thread while serve reads it on its own.
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace

TEST(CurlHttpClientTest, GetsABodyAndFollowsARedirect) {
    LocalServer server;
    addFaultRoutes(server);
    server.start();
    // One client for both requests, so the second also shows that it can be used again after a
    // finished transfer.
    CurlHttpClient http;
    for (const char* path : {"ok", "hop"}) {
        auto r = http.get(server.base() + path, shortLimits());
        EXPECT_FALSE(r->done());  // results only arrive through poll
        await(http, r);
        ASSERT_TRUE(r->done()) << path;
        EXPECT_TRUE(r->ok()) << path << ": " << r->error;
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body, "hello");
        EXPECT_EQ(r->error, "");
    }
    EXPECT_EQ(http.inFlight(), 0u);
}

// Each fault ends as a failure with its error text and no body that could pass for content.
TEST(CurlHttpClientTest, EveryServerFaultIsAFailureWithAnErrorText) {
    LocalServer server;
    addFaultRoutes(server);
    server.start();
    // A separate server, because the flag applies to the whole server and not to a single route.
    LocalServer reset(true);
    reset.server.Get("/reset", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(10000, "application/zip", [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0) return false;
            std::string part(1000, 'r');
            return sink.write(part.data(), part.size());
        });
    });
    reset.start();
    RawServer raw;

    struct Case {
        std::string url;
        // Tells which of the two failure flags must be set; the loop checks that the other one is
        // not.
        bool network;  // false: an HTTP error
        const char* errorPart;
    };
    // An error status is an HTTP error, since the server did answer; everything else here is a
    // network error, even where a status 200 came first. The repeated header and the comma list
    // have to give the same message, as both mean two different lengths.
    const Case cases[] = {
        {server.base() + "missing", false, "HTTP 404"},
        {server.base() + "error", false, "HTTP 500"},
        {server.base() + "big", true, "over 65536 bytes"},
        {server.base() + "big-chunked", true, "over 65536 bytes"},
        {server.base() + "truncated", true, "Download failed"},
        {server.base() + "stall", true, "Download failed"},
        {server.base() + "loop", true, "Download failed"},
        {server.base() + "to-file", true, "Download failed"},
        {reset.base() + "reset", true, "Download failed"},
        {raw.base() + "two-lengths", true, "it gives two lengths (Content-Length 10 and 255)"},
        {raw.base() + "length-list", true, "it gives two lengths (Content-Length 10 and 255)"},
        {raw.base() + "endless-header", true, "a header line of more than 100 kB"},
        {"http://127.0.0.1:1/nothing-listens", true, "Download failed"},
    };
    // Shared by all cases, so a failed transfer must not spoil the request after it.
    CurlHttpClient http;
    for (const Case& c : cases) {
        auto r = http.get(c.url, shortLimits());
        await(http, r);
        ASSERT_TRUE(r->done()) << c.url;
        EXPECT_FALSE(r->ok()) << c.url;
        EXPECT_EQ(r->networkError, c.network) << c.url;
        EXPECT_EQ(r->httpError, !c.network) << c.url;
        EXPECT_NE(r->error.find(c.errorPart), std::string::npos) << c.url << ": " << r->error;
        EXPECT_NE(r->error.find(c.url), std::string::npos) << r->error;
        // Only network errors must drop the body. An error status comes with a complete reply,
        // such as the "oops" of /error, and its body is not checked.
        if (c.network) {
            EXPECT_TRUE(r->body.empty()) << c.url;
        }
    }
    // The same length twice says nothing new (RFC 9112, section 6.3).
    auto same = http.get(raw.base() + "same-length-twice", shortLimits());
    await(http, same);
    EXPECT_TRUE(same->ok()) << same->error;
    EXPECT_EQ(same->body, "hello");
}

// The library is opened by the first request; one that is missing, or is not libcurl, fails
// every request at once with its name, queues nothing and keeps failing the same way.
TEST(CurlHttpClientTest, AMissingOrWrongLibraryFailsEachRequestWithItsName) {
#ifdef BUSGAME_LINKED_LIBRARIES
    // GTEST_SKIP returns from the test, so the code below is still compiled in such a build but
    // does not run.
    GTEST_SKIP() << "built with BUSGAME_LOAD_ON_DEMAND=OFF: the libraries are linked";
#endif
    struct Case {
        const char* library;
        const char* errorPart;
    };
    // The first name cannot be opened at all. The second is the maths library, which opens but
    // lacks curl's functions, so it fails one step later, at the symbol lookup.
    const Case cases[] = {
        {"libcurl-none-such.so.4", "HTTP client could not start: libcurl-none-such.so.4 could not be loaded ("},
        {"libm.so.6", "HTTP client could not start: libm.so.6 could not be used: it has no curl_global_init"},
    };
    for (const Case& c : cases) {
        CurlHttpClient http(c.library);
        // The second request shows that the failure lasts: a half-opened library must not be taken
        // for a working one.
        for (int i = 0; i < 2; ++i) {
            auto r = http.get("http://127.0.0.1:1/x.zip", shortLimits());
            // Checked before any poll: the request fails inside get, so there is nothing to wait
            // for.
            ASSERT_TRUE(r->done()) << c.library;
            EXPECT_TRUE(r->networkError);
            EXPECT_TRUE(r->body.empty());
            // rfind with position 0 tries only the start of the text, so this checks that the
            // error begins with the expected part.
            EXPECT_EQ(r->error.rfind(c.errorPart, 0), 0u) << r->error;
            EXPECT_NE(r->error.find("http://127.0.0.1:1/x.zip"), std::string::npos) << r->error;
            http.poll();
            EXPECT_EQ(http.inFlight(), 0u);
        }
    }
}

TEST(HttpClientTest, OnlyHttpAndHttpsAddressesAreAsked) {
    // The last address shows that the scheme is compared without regard to case.
    for (const char* url : {"http://a.example/x.zip", "https://a.example/x.zip", "HTTPS://a.example/"})
        EXPECT_TRUE(HttpClient::allowedUrl(url)) << url;
    // Besides other schemes, this refuses addresses without a host, without a scheme, or with a
    // space or line break in the host.
    for (const char* url : {"ftp://a.example/x.zip", "file:///etc/passwd", "gopher://a/", "http://", "http:///x",
                            "http://a b/", "http://a\n/", "", "a.example/x.zip"})
        EXPECT_FALSE(HttpClient::allowedUrl(url)) << url;
    CurlHttpClient http;
    auto r = http.get("file:///etc/passwd", shortLimits());
    EXPECT_TRUE(r->done());  // refused at once, nothing queued
    EXPECT_TRUE(r->networkError);
    EXPECT_TRUE(r->body.empty());
    EXPECT_EQ(http.inFlight(), 0u);
}

TEST(HttpClientTest, HeadlessClientAnswersOnTheNextPollWithWhatWasScripted) {
    HeadlessHttp http;
    http.respond("http://h.example/a.zip", 200, "zipdata");
    http.respond("http://h.example/gone.zip", 404, "");
    auto a = http.get("http://h.example/a.zip", {});
    auto gone = http.get("http://h.example/gone.zip", {});
    // No answer was scripted for this address, which the headless client treats like a lost
    // connection; a test can play offline by leaving an address out.
    auto offline = http.get("http://h.example/other.zip", {});
    EXPECT_FALSE(a->done());
    // A single poll answers all three waiting requests.
    http.poll();
    EXPECT_TRUE(a->ok());
    EXPECT_EQ(a->body, "zipdata");
    EXPECT_TRUE(gone->httpError);
    EXPECT_EQ(gone->status, 404);
    EXPECT_TRUE(offline->networkError);
    // The list also holds the request that had no scripted answer, so tests can check what was
    // asked for and not only what succeeded.
    EXPECT_EQ(http.requested.size(), 3u);
}
