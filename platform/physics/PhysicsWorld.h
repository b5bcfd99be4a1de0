#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneSystem.h"
#include "platform/physics/BroadPhase.h"
#include "platform/physics/Casts.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Shapes.h"

// Trigger contacts and casts over the colliders of one scene. It watches the objects of its
// colliders itself, and keeps their shape fields, so a move reads nothing of the collider.
class PhysicsWorld : public SceneSystem, private TransformWatcher {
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

    size_t colliderCount() const;
    size_t contactCount() const;
    // Colliders whose shape was worked out again in the last step (they had moved).
    size_t movedLastStep() const { return movedLastStep_; }

private:
    struct Proxy {
        Collider* collider = nullptr;  // null while the slot is free
        uint32_t generation = 0;       // bumped on every release, so stale pairs never match
        uint32_t contacts = 0;         // contacts naming this slot (lets removal skip the scan)
        bool sphere = false;
        bool queued = false;   // in queue_: moved since the last step
        bool stale = false;    // joined since the last step: its shape is taken at the next one
        bool settled = false;  // has been through a step: its shape fields are final
        bool shapeOld = false;  // shapes_ entry behind narrow_: worked out when a cast or turned pair needs it
        uint8_t listens = 0;   // trigger hooks taken by the components of its object
    };
    struct Contact {
        int a = 0, b = 0;  // slots, a < b
        uint32_t genA = 0, genB = 0;
        bool operator<(const Contact& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    enum class EventKind : uint8_t { Enter, Stay, Exit };
    struct Event {
        EventKind kind;
        Contact pair;
    };

    bool live(int slot, uint32_t gen) const;
    void release(int slot);
    void queue(int slot);
    // The collider's object (or an ancestor) moved: its shape is worked out and filed now,
    // while the object is at hand.
    void objectMoved(GameObject& obj, int slot) override;
    // The slot's whole shape, brought up to date first if only its dense parts were.
    const WorldShape& fullShape(int slot) const;
    // Hands one event to every live component on the receiver's object that takes it.
    static void deliver(EventKind kind, Collider& receiver, Collider& other);
    void findContacts();
    template <class HitFn>
    std::optional<RaycastHit> cast(const Ray& ray, float maxDistance, HitFn&& hit) const;

    std::vector<Proxy> proxies_;
    // Apart from the proxies, which the step reads for every event: a collider frees its slot
    // when it is destroyed, so these are only a second guard where game code is called.
    std::vector<Ref<Collider>> lives_;
    mutable std::vector<WorldShape> shapes_;  // by slot
    // What the pair test reads of a shape, dense by slot, so the hot loop stays in cache.
    struct Narrow {
        F4 c{};     // lane 3: a sphere's radius
        F4 half{};  // a box's half size
    };
    static constexpr uint8_t kValid = 1, kSphere = 2, kTurned = 4;
    mutable std::vector<Narrow> narrow_;  // by slot
    std::vector<uint8_t> flags_;          // by slot: kValid, kSphere, kTurned
    // The slot's dense shape, and its whole one when it is turned (square ones are left for
    // fullShape, which most never need). Gives its bounds; false when it touches nothing.
    bool reshape(const GameObject& obj, int slot, bool sphere, Box4& bounds);
    bool reshapeAt(int slot, bool sphere, vec3 pos, quat rot, vec3 scale, Box4& bounds);
    std::vector<LocalShape> locals_;  // by slot: the shape fields, taken at the first step and on shapeChanged
    bool touching(int a, int b) const;
    std::vector<int> free_;
    size_t count_ = 0;
    std::vector<Contact> contacts_;  // sorted by (a, b)
    bool stepping_ = false;
    BroadPhase broad_;
    std::vector<int> queue_;  // slots moved since the last step, each once (see Proxy::queued)

    // Scratch of the step, kept to reuse the memory.
    std::vector<int> moved_;
    std::vector<uint8_t> isMoved_;  // by slot
    std::vector<uint64_t> found_;   // pairs found this step, lower slot in the high half
    std::vector<uint64_t> sortScratch_;
    static void sortPairs(std::vector<uint64_t>& v, std::vector<uint64_t>& scratch, uint32_t slots);
    std::vector<Contact> nextContacts_;
    std::vector<Event> events_;
    size_t movedLastStep_ = 0;
};
