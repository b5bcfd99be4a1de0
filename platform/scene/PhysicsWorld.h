#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneSystem.h"
#include "platform/physics/Casts.h"
#include "platform/physics/PhysicsSpace.h"
#include "platform/scene/Collider.h"

struct RaycastHit {
    Collider* collider = nullptr;
    vec3 point{0};
    vec3 normal{0};
    float distance = 0;
};

// The scene's side of physics: gives the colliders of one scene a shape each in a
// PhysicsSpace, tells the space where their objects stand, and hands the contact events the
// space reports back to the components of both objects.
class PhysicsWorld : private TransformWatcher, public SceneSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Colliders join when enabled on an active object and leave when disabled, deactivated or
    // destroyed; leaving ends each of their contacts with an exit to the other side.
    void add(Collider& c);
    void remove(Collider& c);
    // A collider freed while still in the world: dropped without events.
    void forget(Collider& c);
    // The collider's shape fields changed: they are taken again, and its world shape with them.
    void fieldsChanged(const Collider& c);
    // Components were added to the collider's object: which trigger hooks it takes may change.
    void refreshListeners(const Collider& c);

    // A tree kept from the previous scene: registers its live colliders here. Contacts they had
    // there are not carried over, so overlaps that still hold enter again on the next step.
    void adoptFrom(GameObject& keptRoot);
    void adoptKept(GameObject& keptRoot) override { adoptFrom(keptRoot); }

    // One fixed step: pairs that overlap where at least one is a trigger get enter (new),
    // stay (still overlapping) or exit (no longer), on the components of both objects. Only
    // colliders that moved since the last step are tested again; the others keep their contacts.
    void step();

    // First hit along the ray; triggers count. A collider the ray starts inside is not hit.
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity()) const;
    // A sphere swept along the ray; `distance` is how far its centre travelled, `point` lies on
    // the collider hit. Colliders the sphere already overlaps at the start are not hit.
    std::optional<RaycastHit> sphereCast(const Ray& ray, float radius,
                                         float maxDistance = std::numeric_limits<float>::infinity()) const;

    // Whether two colliders overlap right now (touching counts), whatever their trigger flags.
    static bool overlap(const Collider& a, const Collider& b);

    size_t colliderCount() const { return space_.shapeCount(); }
    size_t contactCount() const { return space_.contactCount(); }
    // Colliders whose shape was worked out again in the last step (they had moved).
    size_t movedLastStep() const { return space_.movedLastStep(); }

    // The plain shapes behind the colliders.
    const PhysicsSpace& space() const { return space_; }

private:
    // By shape slot: the collider that owns the shape.
    struct Entry {
        Collider* collider = nullptr;  // null while the slot is free
        ShapeId shape;
        bool settled = false;  // has been through a step: its shape fields are final
        bool pending = false;  // in pending_
        uint8_t listens = 0;   // trigger hooks taken by the components of its object
    };
    void objectMoved(GameObject& obj, int slot) override;
    // A child's pose is worked out through its parents, a turned one's shape through its
    // rotation; apart, so a square root's move stays short.
    [[gnu::noinline]] void otherMoved(GameObject& obj, uint32_t slot);
    void release(Collider& c);
    // Colliders that joined since the last step: their fields and poses are given to the space
    // before a cast, and at a step, where they settle: their fields are final from then on, and
    // their objects' moves are watched.
    void showPending() const;
    void settlePending();
    Collider* owner(ShapeId id) const {
        const Entry& e = entries_[id.index];
        return e.collider && e.shape == id ? e.collider : nullptr;
    }
    std::optional<RaycastHit> hitOf(const std::optional<ShapeHit>& h) const;
    // Hands one event to every live component on the receiver's object that takes it.
    static void deliver(ContactEventKind kind, Collider& receiver, Collider& other);

    mutable PhysicsSpace space_;
    std::vector<Entry> entries_;
    // Apart from the entries, which the step reads for every event: a collider frees its slot
    // when it is destroyed, so these are only a second guard where game code is called.
    std::vector<Ref<Collider>> lives_;
    std::vector<int> pending_;
    std::vector<ContactEvent> events_;
    bool stepping_ = false;
};
