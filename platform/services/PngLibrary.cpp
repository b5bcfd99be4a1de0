/*
 * Supplies loadPng, which has to succeed before the decoder's first libpng call. Either libpng is
 * linked in and there is nothing to do, or the functions in the macro list are loaded on demand
 * and a failure is reported through `error`.
 */
#include "platform/services/CodecLibraries.h"

#ifdef BUSGAME_LINKED_LIBRARIES
bool loadPng(std::string&) { return true; }
#else
#include <png.h>

#include "platform/services/SharedLibrary.h"

// Every libpng function the decoder calls, as (result, name, parameters, arguments).
// clang-format off
#define BUSGAME_PNG_FUNCTIONS(X) \
    X(int, png_image_begin_read_from_memory, (png_imagep image, png_const_voidp memory, size_t size), (image, memory, size)) \
    X(int, png_image_finish_read, (png_imagep image, png_const_colorp background, void* buffer, png_int_32 row_stride, void* colormap), (image, background, buffer, row_stride, colormap)) \
    X(void, png_image_free, (png_imagep image), (image))
// clang-format on

BUSGAME_LAZY_LIBRARY(BUSGAME_PNG_FUNCTIONS, kPngLibrary)

bool loadPng(std::string& error) { return BUSGAME_LAZY(BUSGAME_PNG_FUNCTIONS).load(error); }
#endif
