#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

class GameObject;
class Scene;
class Engine;
class EngineCore;
class Collider;
struct TypeInfo;

// Per-frame hooks a component class overrides. The scene walks only the components whose class
// overrides a hook, and physics hands trigger events only to those that take them.
enum ComponentHook : uint8_t {
    kHookUpdate = 1,
    kHookFixedUpdate = 2,
    kHookLateUpdate = 4,
    kHookTriggerEnter = 8,
    kHookTriggerStay = 16,
    kHookTriggerExit = 32,
    kHookAll = 63,
};

// Behaviour attached to a scene object. The scene calls the hooks in the frame order of the
// engine (see Engine::frame); components of inactive objects and disabled components get no
// update and no trigger calls.
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Scene& scene() const;
    // The whole engine (game code includes platform/runtime/Engine.h to use it).
    Engine& engine() const;
    // Its log, clocks and random source, for code below the runtime floor.
    EngineCore& core() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Hooks this component's class overrides; every hook for a component made without knowing
    // its class (see makeComponent).
    uint8_t hooks() const { return hooks_; }

    // Registry entry of the concrete type (null for types made outside the registry).
    const TypeInfo* typeInfo() const { return type_; }

    // Timed waits owned by this component.
    void startRoutine(Routine routine);
    void stopAllRoutines();
    size_t routineCount() const;

    // Hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void update(float /*dt*/) {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onDestroy() {}

protected:
    // The set of hooks the object's components override grew; called on components that set
    // watchesHooks_ (colliders, which tell their world which trigger events their object takes).
    virtual void objectHooksChanged() {}
    bool watchesHooks_ = false;
    // Listed by its scene while live (Scene::findables), for systems that look for a few such
    // components every frame without walking a tree of thousands of objects.
    bool findable_ = false;

private:
    friend class GameObject;
    friend class Scene;
    template <class T, class... Args>
    friend std::unique_ptr<T> makeComponent(Args&&... args);
    struct RoutineEntry {
        Routine::Handle handle;
        bool cancelled = false;
    };
    void armWait(RoutineEntry& entry);
    // Resumes the routines whose waits are over; returns false when none are left.
    void runRoutines();
    void destroyRoutines();

    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // onEnable delivered and not yet matched by onDisable
    bool walking_ = false;
    bool gone_ = false;  // its destruction hooks have run
    uint8_t hooks_ = kHookAll;
    uint8_t listed_ = 0;  // hook lists of the scene holding it (kept lazily: may be stale)
    uint64_t seq_ = 0;    // registration order in its scene: the walk order of every hook
    std::vector<RoutineEntry> routines_;
};

namespace hook_detail {
// The class that declares the named member: Component itself when a class does not override it.
template <class C>
C* updateOwner(void (C::*)(float));
template <class C>
C* plainOwner(void (C::*)());
template <class C>
C* triggerOwner(void (C::*)(Collider&));
}  // namespace hook_detail

// Hooks T overrides, found from the declaring class of each member (hooks must be public).
template <class T>
constexpr uint8_t hooksOf() {
    using namespace hook_detail;
    uint8_t m = 0;
    if (!std::is_same_v<decltype(updateOwner(&T::update)), Component*>) m |= kHookUpdate;
    if (!std::is_same_v<decltype(plainOwner(&T::fixedUpdate)), Component*>) m |= kHookFixedUpdate;
    if (!std::is_same_v<decltype(plainOwner(&T::lateUpdate)), Component*>) m |= kHookLateUpdate;
    if (!std::is_same_v<decltype(triggerOwner(&T::onTriggerEnter)), Component*>) m |= kHookTriggerEnter;
    if (!std::is_same_v<decltype(triggerOwner(&T::onTriggerStay)), Component*>) m |= kHookTriggerStay;
    if (!std::is_same_v<decltype(triggerOwner(&T::onTriggerExit)), Component*>) m |= kHookTriggerExit;
    return m;
}

// A new component that knows which hooks its class overrides.
template <class T, class... Args>
std::unique_ptr<T> makeComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->hooks_ = hooksOf<T>();
    return c;
}
