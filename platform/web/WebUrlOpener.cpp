/*
 * Opens an address in a new tab after pageAddress has turned it into what the browser may be
 * given; an empty result means refused, and open then returns false.
 */
#include "platform/web/WebUrlOpener.h"

#include <emscripten/emscripten.h>

EM_JS(int, busgame_open_tab, (const char* url), {
    var w = window.open(UTF8ToString(url), '_blank', 'noopener');
    return 1;
});

std::string WebUrlOpener::pageAddress(const std::string& address) const {
    const std::string url = webForm(address);
    if (!allowed(url)) return {};
    if (url.rfind("file://", 0) != 0) return url;
    const std::string folder = fileUrl(contentDir_.string()) + "/";
    if (url.rfind(folder, 0) != 0) return {};
    const std::string name = url.substr(folder.size());
    // Only a file directly in the content folder passes: NAME does, SUB/NAME does not.
    if (name.empty() || name.find('/') != std::string::npos) return {};
    return name;  // beside the page
}

bool WebUrlOpener::open(const std::string& address) {
    const std::string page = pageAddress(address);
    return !page.empty() && busgame_open_tab(page.c_str()) != 0;
}
