/*
 * Reaches its target through the shared life cell rather than directly, so a handle may outlive
 * the target and each access looks it up afresh.
 */
#pragma once
#include <memory>
#include <type_traits>

#include "platform/core/Object.h"

// Weak handle to a scene object or component; empty once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) life_ = static_cast<const Object*>(target)->life();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        if (!life_ || !life_->target) return nullptr;
        return static_cast<T*>(life_->target);
    }
    T* operator->() const { return get(); }
    // Needs a live target: an empty handle would dereference null.
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Handles to two different destroyed targets compare equal, since both read as null.
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { life_.reset(); }

private:
    std::shared_ptr<Life> life_;
};
