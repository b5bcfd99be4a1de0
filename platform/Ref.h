#pragma once
#include <memory>
#include <type_traits>

class Object;

// Shared liveness cell of one scene object or component: cleared when the target is destroyed,
// so every handle to it reads as empty from then on.
struct Life {
    Object* target = nullptr;
};

// Common base of GameObject and Component: the anchor weak handles point at.
class Object {
public:
    Object() : life_(std::make_shared<Life>(Life{this})) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->target = nullptr; }

    const std::shared_ptr<Life>& life() const { return life_; }
    // True once destruction has been requested (it happens at the end of the frame).
    bool destroying() const { return destroying_; }

protected:
    friend class Scene;
    friend class GameObject;
    bool destroying_ = false;

private:
    std::shared_ptr<Life> life_;
};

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
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { life_.reset(); }

private:
    std::shared_ptr<Life> life_;
};
