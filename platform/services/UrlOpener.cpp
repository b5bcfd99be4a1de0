#include "platform/services/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

bool UrlOpener::allowed(const std::string& url) {
    if (url.size() > kMaxLength) return false;
    for (const char* scheme : {"https://", "http://", "market://"})
        if (url.rfind(scheme, 0) == 0 && url.size() > std::char_traits<char>::length(scheme)) {
            // Control characters and blanks have no place in an address; a launcher or a
            // browser could read them as a second argument or a new line of input.
            for (unsigned char c : url)
                if (c <= 0x20 || c == 0x7f) return false;
            return true;
        }
    return false;
}

bool SystemUrlOpener::open(const std::string& url) {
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
