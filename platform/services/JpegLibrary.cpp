/*
 * Supplies loadJpeg, which the decoder calls before it touches TurboJPEG. A build with
 * BUSGAME_LINKED_LIBRARIES has nothing to load; otherwise one macro list describes the needed
 * functions and is used twice, to declare the lazy library and to load it, so both work from the
 * same set.
 */
#include "platform/services/CodecLibraries.h"

#ifdef BUSGAME_LINKED_LIBRARIES
// Cannot fail, so the error text is left untouched.
bool loadJpeg(std::string&) { return true; }
#else
#include <turbojpeg.h>

#include "platform/services/SharedLibrary.h"

// Every TurboJPEG function the decoder calls, as (result, name, parameters, arguments).
// clang-format off
#define BUSGAME_JPEG_FUNCTIONS(X) \
    X(tjhandle, tjInitDecompress, (void), ()) \
    X(int, tjDecompressHeader3, (tjhandle handle, const unsigned char* jpegBuf, unsigned long jpegSize, int* width, int* height, int* jpegSubsamp, int* jpegColorspace), (handle, jpegBuf, jpegSize, width, height, jpegSubsamp, jpegColorspace)) \
    X(int, tjDecompress2, (tjhandle handle, const unsigned char* jpegBuf, unsigned long jpegSize, unsigned char* dstBuf, int width, int pitch, int height, int pixelFormat, int flags), (handle, jpegBuf, jpegSize, dstBuf, width, pitch, height, pixelFormat, flags)) \
    X(int, tjDestroy, (tjhandle handle), (handle)) \
    X(char*, tjGetErrorStr2, (tjhandle handle), (handle))
// clang-format on

BUSGAME_LAZY_LIBRARY(BUSGAME_JPEG_FUNCTIONS, kJpegLibrary)

bool loadJpeg(std::string& error) { return BUSGAME_LAZY(BUSGAME_JPEG_FUNCTIONS).load(error); }
#endif
