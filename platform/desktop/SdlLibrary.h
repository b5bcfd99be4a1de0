#pragma once
#include <string>

// SDL2 is opened by the first window (DesktopApp::open), not at launch: `busgame --headless`
// never loads it, nor the display, sound and input libraries under it.
inline constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

// False, with the reason, when the library cannot be opened or lacks a function the game calls.
bool loadSdl(std::string& error);
bool sdlLoaded();
