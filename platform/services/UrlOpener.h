#pragma once
#include <filesystem>
#include <string>
#include <vector>

// Opens an address for the player (browser, app store). Only http, https and market
// addresses, and local HTML documents (file://), are opened, and never through a shell.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the address is refused or could not be handed over.
    virtual bool open(const std::string& url) = 0;
    // http://, https:// or market:// (lower case) followed by something, no control characters
    // or spaces, at most kMaxLength characters.
    // Also file:// with an absolute path to an .html document and no ".." step.
    static bool allowed(const std::string& url);
    static constexpr size_t kMaxLength = 4096;
    // The web page of an app-store address, for a system without the store app
    // (market://details?id=X is https://play.google.com/store/apps/details?id=X); any other
    // address is returned as it is.
    static std::string webForm(const std::string& url);
    // A local file as a file:// address, every byte outside the unreserved ones and "/"
    // percent-encoded; empty unless the path is absolute.
    static std::string fileUrl(const std::string& absolutePath);
    // An address from the settings or a scene: kept as it is when it names a scheme; a plain file
    // name (no "/", no "..") is that page in `folder` as a file:// address; anything else is empty.
    static std::string resolve(const std::string& value, const std::filesystem::path& folder);
};
