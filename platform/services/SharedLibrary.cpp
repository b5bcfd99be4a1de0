/*
 * Resolves a library's functions into a table, all or nothing. One mutex shared by every
 * LazyLibrary serialises load() and loaded(), while slot() reads its entry without the lock and
 * comes to need() only when that entry is null.
 */
#include "platform/services/SharedLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

bool openSharedLibrary(const std::string& soname, const char* const* names, void** slots, size_t count,
                       std::string& error) {
    // Clears an older error, so the dlerror() after a failed dlopen describes this call.
    dlerror();
    void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = soname + " could not be loaded (" + (why ? why : "not found") + ")";
        return false;
    }
    std::vector<void*> found(count, nullptr);
    for (size_t i = 0; i < count; ++i) {
        found[i] = dlsym(handle, names[i]);
        if (!found[i]) {
            error = soname + " could not be used: it has no " + names[i];
            dlclose(handle);
            return false;
        }
    }
    // Copied only once every name is found, so a failure leaves the caller's slots untouched.
    for (size_t i = 0; i < count; ++i) slots[i] = found[i];
    return true;
}

namespace {
std::mutex& loadMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

bool LazyLibrary::load(std::string& error) {
    std::lock_guard lock(loadMutex());
    // Slots are filled in ascending order, so a non-null last one means the whole table is ready.
    if (count_ == 0 || slots_[count_ - 1]) return true;
    // Filled into a copy first: a forwarding function on another thread sees a whole table or none.
    std::vector<void*> table(count_, nullptr);
    if (!openSharedLibrary(soname_, names_, table.data(), count_, error)) return false;
    // The release store pairs with the acquire load in slot().
    for (size_t i = 0; i < count_; ++i) std::atomic_ref<void*>(slots_[i]).store(table[i], std::memory_order_release);
    return true;
}

bool LazyLibrary::loaded() const {
    std::lock_guard lock(loadMutex());
    return count_ == 0 || slots_[count_ - 1];
}

void* LazyLibrary::need(size_t i) {
    std::string error;
    if (!load(error)) {
        std::fprintf(stderr, "busgame: %s\n", error.c_str());
        std::abort();
    }
    return slots_[i];
}
