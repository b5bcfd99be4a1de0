/*
 * Runs the game's downloader and button with the real curl client against archives served from
 * this process. A test sets routes with serve, calls launch, loads kPromoScene and turns frames
 * with runUntil until the download has ended, then reads flags, log lines and files. Routes are
 * shared with the server's threads and guarded by a mutex. The scratch folder lasts for the whole
 * test, so a later launch finds what an earlier one left.
 */
#pragma once
// Launches of the game against a content server on loopback: each launch is a fresh engine on
// the same data folder, as a process start would be, with the process-wide state reset.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/net/CurlHttpClient.h"
#include "platform/services/Clock.h"
#include "platform/services/LocalDate.h"
#include "platform/services/ManualClock.h"
#include "platform/ui/RawImage.h"
#include "promotion/CPPlugin.h"
#include "promotion/CPPluginInitializer.h"
#include "tests/support/GameStatics.h"
#include "tests/support/Harness.h"
#include "tests/support/LocalServer.h"
#include "tests/support/PromoBuilders.h"

namespace promo {

namespace fs = std::filesystem;

// What the content server does for one archive name.
struct Serve {
    // Archive and Truncated send body, Status sends status with a fixed page, and the remaining
    // kinds ignore both fields.
    enum Kind { Archive, Status, Html, Truncated, Stall, Big } kind = Archive;
    std::string body;
    int status = 200;
};

// The downloader and the button, as the start-up and menu scenes carry them.
inline const char* kPromoScene = R"({"objects": [
  {"prefab": "promotion_downloader"},
  {"prefab": "promotion_button"}
]})";

// Two kinds of time meet here: the game's date comes from clock_, which moves by hand, while
// transfers and runUntil go by wall time.
class PromoTest : public ::testing::Test {
protected:
    static constexpr const char* kApp = "com.test.citybus";

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "busgame-promo-XXXXXX").string();
        // mkdtemp writes the real folder name over the X's in place, so tmpl is usable only after
        // this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        outer_ = tmpl;
        // One level below the scratch folder, so that filesOnDisk also sees a file unpacked beside
        // the data folder instead of inside it.
        data_ = outer_ / "data";
        fs::create_directories(data_);
        clock_ = std::make_shared<ManualClock>(LocalDate::dayNumberOf(2026, 3, 10) * 86400 + 12 * 3600);
        server_.server.Get(R"(/(.+))",
                           [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        server_.start();
        // Announces 10000 bytes, sends 2000 and then gives up, so the client is left 8000 short.
        resetServer_.server.Get(R"(/(.+))", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(10000, "application/zip", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0) return false;
                std::string part(2000, 'r');
                return sink.write(part.data(), part.size());
            });
        });
        resetServer_.start();
    }
    void TearDown() override {
        // The game goes first, as it holds the client that talks to the servers and works in the
        // folder removed last. The error code keeps a failed removal from throwing.
        game_.reset();
        server_.stop();
        resetServer_.stop();
        resetGameStatics();
        std::error_code ec;
        fs::remove_all(outer_, ec);
    }

    // The path needs its leading slash, since answer looks up the request path as it stands. A
    // second call for the same path replaces the first.
    void serve(const std::string& path, Serve s) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = std::move(s);
    }
    void serveArchive(const std::string& path, const std::vector<ZipEntry>& entries) {
        serve(path, {Serve::Archive, makeZip(entries)});
    }

    // A new process: fresh statics and engine on the kept data folder. `settings` go over the
    // content folder's, so no launch ever reaches the public content server.
    Harness& launch(std::map<std::string, std::string> settings = {}, bool reset = false) {
        // The old engine must be gone before the statics are reset and before a new one opens the
        // same data folder.
        game_.reset();
        resetGameStatics();
        // A new client per launch, so a change to httpLibrary_ takes effect at the next launch.
        auto http = std::make_shared<CurlHttpClient>(httpLibrary_);
        auto clock = clock_;
        fs::path data = data_;
        game_ = std::make_unique<Harness>(fs::path{}, nullptr, [&](EngineConfig& cfg) {
            cfg.dataDir = data;
            cfg.http = http;
            cfg.clock = clock;
        });
        // No scene is loaded yet, so these values are in place before the downloader starts. The
        // caller loads the scene, and the returned reference holds only until the next launch.
        Settings& s = game_->engine().settings();
        s.set("appIdentifier", kApp);
        s.set("contentServerUrl", reset ? resetServer_.base() : server_.base());
        s.set("storeAddress", "https://store.test");
        s.set("httpDeadlineSeconds", "0.5");
        s.set("httpConnectTimeoutSeconds", "1");
        // Applied last so that a test's values win over the defaults above.
        for (auto& [k, v] : settings) s.set(k, v);
        return *game_;
    }
    Harness& game() { return *game_; }

    // Frames until `done` holds, on wall time as the download needs it.
    bool runUntil(const std::function<bool()>& done, double wallSeconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            game_->frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Null until a scene has created the downloader, so conditions passed to runUntil test it
    // first.
    CPPluginInitializer* downloader() { return CPPluginInitializer::instance.get(); }
    fs::path folder() const { return data_ / "CP Plugin"; }
    fs::path archive() const { return folder() / (std::string(kApp) + ".zip"); }
    int requests() const { return server_.requests; }
    bool loggedError(const std::string& part) {
        for (auto& l : game_->errorLines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Every file in the scratch folder, the store's own files aside, relative to it.
    std::set<std::string> filesOnDisk() const {
        std::set<std::string> out;
        for (auto& e : fs::recursive_directory_iterator(outer_)) {
            // Matching part of the name also leaves out companion files whose names extend the
            // store's.
            std::string rel = fs::relative(e.path(), outer_).string();
            if (!e.is_directory() && rel.find("progress.db") == std::string::npos) out.insert(rel);
        }
        return out;
    }
    // A good download of `entries`, done in a launch of its own.
    void install(const std::vector<ZipEntry>& entries) {
        serveArchive(std::string("/") + kApp + ".zip", entries);
        launch();
        game_->load(kPromoScene, 0);
        ASSERT_TRUE(runUntil([&] { return downloader() && downloader()->downloadedSuccessfully; }));
    }
    // Noon of the given day. Launches share the clock object, so a running game sees the change
    // too.
    void setDay(int y, int m, int d) { clock_->set(LocalDate::dayNumberOf(y, m, d) * 86400 + 12 * 3600, 0); }

    fs::path outer_, data_;
    std::string httpLibrary_ = kCurlLibrary;  // the file the next launch's HTTP client opens
    std::shared_ptr<ManualClock> clock_;
    LocalServer server_;
    LocalServer resetServer_{true};

private:
    // Runs on the server's threads. Every request is counted first, including those that end in a
    // 404.
    void answer(const httplib::Request& req, httplib::Response& res) {
        ++server_.requests;
        // The route is copied under the lock and used after its release, so a slow answer never
        // blocks serve.
        Serve s;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = routes_.find(req.path);
            if (it == routes_.end()) {
                res.status = 404;
                res.set_content("<html>Not Found</html>", "text/html");
                return;
            }
            s = it->second;
        }
        switch (s.kind) {
            case Serve::Archive: res.set_content(s.body, "application/zip"); break;
            case Serve::Status:
                res.status = s.status;
                res.set_content("<html>error</html>", "text/html");
                break;
            case Serve::Html: res.set_content("<!DOCTYPE html><html><body>Welcome</body></html>", "text/html"); break;
            case Serve::Big: res.set_content(std::string(300 * 1024, 'b'), "application/zip"); break;
            case Serve::Truncated: {
                // The provider runs after this function has returned, so it needs a copy of its
                // own.
                std::string body = s.body;
                res.set_content_provider(body.size(), "application/zip",
                                         [body](size_t offset, size_t, httplib::DataSink& sink) {
                                             if (offset > 0) return false;
                                             // The full size was announced but half is sent: of
                                             // 1000 bytes, 500 arrive before the next call ends
                                             // the transfer.
                                             return sink.write(body.data(), body.size() / 2);
                                         });
                break;
            }
            case Serve::Stall: {
                // Half a minute without a byte: only the deadline ends it within runUntil's patience.
                LocalServer* srv = &server_;
                res.set_content_provider(10000, "application/zip",
                                         [srv](size_t offset, size_t, httplib::DataSink& sink) {
                                             if (offset == 0) return sink.write("PK", 2);
                                             // 3000 waits of 10 ms make the half minute. The other
                                             // two conditions end it early when the server stops
                                             // or the client has gone, so TearDown need not sit it
                                             // out.
                                             for (int i = 0; i < 3000 && !srv->stopping && sink.is_writable(); ++i)
                                                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                             return false;
                                         });
                break;
            }
        }
    }

    std::unique_ptr<Harness> game_;
    std::mutex mutex_;
    std::map<std::string, Serve> routes_;
};

// A file that cannot be opened also gives an empty string.
inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace promo
