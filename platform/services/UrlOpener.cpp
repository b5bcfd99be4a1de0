#include "platform/services/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

bool UrlOpener::allowed(const std::string& url) {
    for (const char* scheme : {"https://", "http://", "market://"})
        if (url.rfind(scheme, 0) == 0 && url.size() > std::char_traits<char>::length(scheme)) {
            // Control characters have no place in an address and could confuse the opener.
            for (unsigned char c : url)
                if (c < 0x20 || c == 0x7f) return false;
            return true;
        }
    return false;
}

bool SystemUrlOpener::open(const std::string& url) {
    if (!allowed(url)) return false;
    pid_t pid;
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // xdg-open returns quickly after handing over; reap it so no zombie stays.
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
