#pragma once
#include <atomic>
#include <cstddef>
#include <string>

// A system library opened when a run first needs it instead of at launch, so a run that never
// opens a window or downloads anything never pays for loading it (and the libraries under it).
// The functions are looked up by name into `slots`, in the order of `names`; the library stays
// open for the rest of the process.
//
// False, with one line naming the library and what went wrong, when the library is not there or
// lacks one of the functions; nothing is kept open then.
bool openSharedLibrary(const std::string& soname, const char* const* names, void** slots, size_t count,
                       std::string& error);

// A process-wide table of one library's functions, filled once by the first load that succeeds.
// The forwarding functions of a library call slot(); a call before any successful load loads it
// there, and ends the process with the reason when that fails (each caller that can fail loads
// first and reports the error itself).
class LazyLibrary {
public:
    LazyLibrary(const char* soname, const char* const* names, void** slots, size_t count)
        : soname_(soname), names_(names), slots_(slots), count_(count) {}
    bool load(std::string& error);
    bool loaded() const;
    const char* soname() const { return soname_; }
    void* slot(size_t i) {
        if (void* f = std::atomic_ref<void*>(slots_[i]).load(std::memory_order_acquire)) return f;
        return need(i);
    }

private:
    void* need(size_t i);

    const char* soname_;
    const char* const* names_;
    void** slots_;
    size_t count_;
};

// BUSGAME_LAZY_LIBRARY(LIST, soname): for a list of one library's C functions, each given as
// X(result, name, parameters, arguments), a table over them and every one defined as a forward
// through it; BUSGAME_LAZY(LIST) is the table's LazyLibrary. The compiler checks each function
// against the library's own header. Every name made is the list's own, so several libraries can
// share a source file (a unity build's batch).
#define BUSGAME_LAZY_SLOT(r, name, params, args) slot_##name,
#define BUSGAME_LAZY_NAME(r, name, params, args) #name,
#define BUSGAME_LAZY_FORWARD(r, name, params, args)                                                  \
    extern "C" r name params {                                                                       \
        return reinterpret_cast<decltype(&name)>(lazyLibraryOf(slot_##name).slot(slot_##name)) args; \
    }
#define BUSGAME_LAZY_LIBRARY(LIST, soname)                                        \
    namespace {                                                                   \
    enum LIST##_slot : size_t{LIST(BUSGAME_LAZY_SLOT) LIST##_count};              \
    const char* const LIST##_names[] = {LIST(BUSGAME_LAZY_NAME)};                 \
    void* LIST##_table[LIST##_count] = {};                                        \
    LazyLibrary& lazyLibraryOf(LIST##_slot) {                                     \
        static LazyLibrary lib(soname, LIST##_names, LIST##_table, LIST##_count); \
        return lib;                                                               \
    }                                                                             \
    }                                                                             \
    LIST(BUSGAME_LAZY_FORWARD)
#define BUSGAME_LAZY(LIST) lazyLibraryOf(LIST##_count)
