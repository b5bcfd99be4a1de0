#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"

class GameObject;

struct Ray {
    vec3 origin{0};
    vec3 direction{0, 0, 1};  // unit length
};

struct RaycastHit {
    Collider* collider = nullptr;
    vec3 point{0};
    vec3 normal{0};
    float distance = 0;
};

// Trigger contacts and casts over the colliders of one scene.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Colliders join when enabled on an active object and leave when disabled, deactivated or
    // destroyed; leaving ends each of their contacts with an exit to the other side.
    void add(Collider& c);
    void remove(Collider& c);

    // A tree kept from the previous scene: registers its live colliders here. Contacts they had
    // there are not carried over, so overlaps that still hold enter again on the next step.
    void adoptFrom(GameObject& keptRoot);

    // One fixed step: pairs that overlap where at least one is a trigger get enter (new),
    // stay (still overlapping) or exit (no longer), on the components of both objects.
    void step();

    // First hit along the ray; triggers count. A collider the ray starts inside is not hit.
    std::optional<RaycastHit> raycast(const Ray& ray,
                                      float maxDistance = std::numeric_limits<float>::infinity()) const;
    // A sphere swept along the ray; `distance` is how far its centre travelled, `point` lies on
    // the collider hit. Colliders the sphere already overlaps at the start are not hit.
    std::optional<RaycastHit> sphereCast(const Ray& ray, float radius,
                                         float maxDistance = std::numeric_limits<float>::infinity()) const;

    // Whether two colliders overlap right now (touching counts), whatever their trigger flags.
    static bool overlap(const Collider& a, const Collider& b);

    size_t colliderCount() const;
    size_t contactCount() const;

private:
    // World-space shape of one collider for the current step or cast.
    struct Shape {
        vec3 c{0};
        vec3 axis[3]{};  // box axes, unit length
        vec3 half{0};    // box half extents
        float radius = 0;
        bool sphere = false;
        bool trigger = false;
        bool valid = false;  // false for non-finite transforms: such a collider touches nothing
        Aabb bounds;
    };
    struct Proxy {
        Collider* collider = nullptr;  // null while the slot is free
        Ref<Collider> life;            // guards against a collider freed without leaving
        uint32_t generation = 0;       // bumped on every release, so stale pairs never match
        uint32_t contacts = 0;         // contacts naming this slot (lets removal skip the scan)
        bool sphere = false;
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

    static Shape shapeOf(const Collider& c, bool sphere);
    static bool shapesOverlap(const Shape& a, const Shape& b);
    bool live(int slot, uint32_t gen) const;
    void release(int slot);
    // Hands one event to every live component on the receiver's object.
    static void deliver(EventKind kind, Collider& receiver, Collider& other);
    void findPairs();
    template <class DistFn>
    std::optional<RaycastHit> cast(const Ray& ray, float maxDistance, float radius, DistFn&& dist) const;

    std::vector<Proxy> proxies_;
    std::vector<int> free_;
    size_t count_ = 0;
    std::vector<Contact> contacts_;  // sorted by (a, b)
    bool stepping_ = false;

    // Scratch of the step, kept to reuse the memory.
    std::vector<Shape> shapes_;
    std::vector<int> slots_;  // live slots of this step, index into shapes_
    struct CellRange {
        int x0, z0, x1, z1;
    };
    // Cell key (40 bits) and entry index (24 bits) in one word, so sorting moves 8 bytes.
    struct CellItem {
        uint64_t bits;
        uint64_t key() const { return bits >> kIndexBits; }
        int shape() const { return static_cast<int>(bits & ((uint64_t{1} << kIndexBits) - 1)); }
    };
    static constexpr int kIndexBits = 24;
    std::vector<CellRange> ranges_;
    std::vector<CellItem> items_;
    std::vector<CellItem> scratch_;
    std::vector<int> order_;      // shape index of each grid-ordered entry
    std::vector<Aabb> slotBoxes_;  // bounds in the order of shapes_
    std::vector<Aabb> boxes_;      // bounds in grid order
    std::vector<uint8_t> triggers_;
    static uint64_t mortonKey(int x, int z);
    static void radixSort(std::vector<CellItem>& v, std::vector<CellItem>& tmp);
    std::vector<int> big_;
    std::vector<uint8_t> isBig_;
    std::vector<Contact> nextContacts_;
    std::vector<Event> events_;
};
