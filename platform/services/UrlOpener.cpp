#include "platform/services/UrlOpener.h"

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
