#pragma once
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

class GameObject;
class Scene;
class Engine;
class Collider;
struct TypeInfo;

// Behaviour attached to a scene object. The scene calls the hooks in the frame order of the
// engine (see Engine::frame); components of inactive objects and disabled components get no
// update and no trigger calls.
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Scene& scene() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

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

private:
    friend class GameObject;
    friend class Scene;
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
    std::vector<RoutineEntry> routines_;
};
