#pragma once
#include <string>

// The picture and archive libraries are opened by the first picture decoded or archive unpacked,
// not at launch: a run that downloads no promotion content never loads them.
inline constexpr const char* kPngLibrary = "libpng16.so.16";
inline constexpr const char* kJpegLibrary = "libturbojpeg.so.0";
inline constexpr const char* kZipLibrary = "libzip.so.4";

// False, with the reason, when the library cannot be opened or lacks a function called on it.
bool loadPng(std::string& error);
bool loadJpeg(std::string& error);
bool loadZip(std::string& error);
