#pragma once
#include <string>

// OpenGL ES is opened with the first window, as SDL is (platform/desktop/SdlLibrary.h).
inline constexpr const char* kGlesLibrary = "libGLESv2.so.2";

// False, with the reason, when the library cannot be opened or lacks a function the renderer calls.
bool loadGles(std::string& error);
bool glesLoaded();
