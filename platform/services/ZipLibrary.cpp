/*
 * Gives the extractor its libzip functions in one of two ways, chosen at compile time. With
 * BUSGAME_LINKED_LIBRARIES defined there is nothing to load, and loadZip just succeeds. Otherwise
 * the function table is expanded twice through the lazy library macros, once to set up the library
 * and once inside loadZip to load it. Both uses must name the same table, and its rows rely on the
 * types from zip.h.
 */
#include "platform/services/CodecLibraries.h"

#ifdef BUSGAME_LINKED_LIBRARIES
// The error string is left as the caller passed it, since this build has no load that could fail.
bool loadZip(std::string&) { return true; }
#else
#include <zip.h>

#include "platform/services/SharedLibrary.h"

// Every libzip function the extractor calls, as (result, name, parameters, arguments).
// clang-format off
#define BUSGAME_ZIP_FUNCTIONS(X) \
    X(void, zip_discard, (zip_t* archive), (archive)) \
    X(void, zip_error_fini, (zip_error_t* error), (error)) \
    X(void, zip_error_init_with_code, (zip_error_t* error, int code), (error, code)) \
    X(const char*, zip_error_strerror, (zip_error_t* error), (error)) \
    X(int, zip_fclose, (zip_file_t* file), (file)) \
    X(int, zip_file_get_external_attributes, (zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_uint8_t* opsys, zip_uint32_t* attributes), (archive, index, flags, opsys, attributes)) \
    X(const char*, zip_file_strerror, (zip_file_t* file), (file)) \
    X(zip_file_t*, zip_fopen_index, (zip_t* archive, zip_uint64_t index, zip_flags_t flags), (archive, index, flags)) \
    X(zip_int64_t, zip_fread, (zip_file_t* file, void* buffer, zip_uint64_t count), (file, buffer, count)) \
    X(zip_int64_t, zip_get_num_entries, (zip_t* archive, zip_flags_t flags), (archive, flags)) \
    X(zip_t*, zip_open, (const char* path, int flags, int* error), (path, flags, error)) \
    X(int, zip_stat_index, (zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat), (archive, index, flags, stat)) \
    X(void, zip_stat_init, (zip_stat_t* stat), (stat)) \
    X(const char*, zip_strerror, (zip_t* archive), (archive))
// clang-format on

BUSGAME_LAZY_LIBRARY(BUSGAME_ZIP_FUNCTIONS, kZipLibrary)

bool loadZip(std::string& error) { return BUSGAME_LAZY(BUSGAME_ZIP_FUNCTIONS).load(error); }
#endif
