#include "platform/desktop/SystemUrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

bool SystemUrlOpener::open(const std::string& address) {
    // A desktop has no store app: a store address opens as its web page.
    const std::string url = webForm(address);
    if (!allowed(url) || launcher_.empty()) return false;
    std::string prog = launcher_;
    std::string arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // The launcher may take a while to hand over to a browser; the game does not wait for it,
    // but someone must reap it so that no zombie stays.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
