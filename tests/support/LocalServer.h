#pragma once
// A real HTTP server on 127.0.0.1 at a port the system picks, run by the test itself
// (cpp-httplib). Programs that include this link cpp-httplib.
#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class LocalServer {
public:
    // `resetConnections`: every connection is closed with a reset (TCP RST) rather than an
    // orderly end, for the connection-reset case.
    explicit LocalServer(bool resetConnections = false) {
        if (resetConnections)
            server.set_socket_options([](socket_t sock) {
                int yes = 1;
                setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
                linger l{1, 0};  // inherited by accepted sockets
                setsockopt(sock, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            });
        port_ = server.bind_to_any_port("127.0.0.1");
    }
    ~LocalServer() { stop(); }

    // Routes are set on `server` before start().
    void start() {
        thread_ = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void stop() {
        stopping = true;
        if (thread_.joinable()) {
            server.stop();
            thread_.join();
        }
    }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    httplib::Server server;
    std::atomic<bool> stopping{false};
    std::atomic<int> requests{0};

private:
    int port_ = -1;
    std::thread thread_;
};
