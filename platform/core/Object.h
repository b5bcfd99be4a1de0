#pragma once
#include <memory>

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
