#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/BroadPhase.h"
#include "platform/physics/Casts.h"
#include "platform/physics/Shapes.h"

// A shape's handle: its slot and the slot's generation when it was made, so a handle kept past
// the shape's end never names the shape that reuses the slot.
struct ShapeId {
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    uint32_t index = kNone;
    uint32_t generation = 0;
    bool operator==(const ShapeId&) const = default;
};

enum class ContactEventKind : uint8_t { Begin, Stay, End };

// A pair of shapes whose contact began, goes on or ended in the last step; `a` is the one in the
// lower slot.
struct ContactEvent {
    ContactEventKind kind;
    ShapeId a, b;
};

struct ShapeHit {
    ShapeId shape;
    vec3 point{0};
    vec3 normal{0};
    float distance = 0;
};

// Trigger contacts and casts over plain shapes. The caller tells it where each shape's body
// stands and asks for the step's contact events afterwards; it knows nothing of what owns a
// shape. Pairs where at least one shape is a trigger make contacts.
class PhysicsSpace {
public:
    ShapeId create(const ShapeDef& def, vec3 pos, quat rot, vec3 scale);
    // Its contacts end without events; ask contactsOf first to tell its partners.
    void destroy(ShapeId id);
    bool contains(ShapeId id) const {
        return id.index < slots_.size() && slots_[id.index].live && slots_[id.index].generation == id.generation;
    }
    // The shape itself changed (kind, size, trigger flag, layers), with its body where it is now.
    void setShape(ShapeId id, const ShapeDef& def, vec3 pos, quat rot, vec3 scale);
    // The shape's body moved: its world shape is worked out and filed now.
    void move(ShapeId id, const vec3& pos, const quat& rot, const vec3& scale) {
        if (contains(id)) moveAt(id.index, pos, rot, scale);
    }
    // The same by slot, for a caller that keeps its shapes' slots and knows this one is live:
    // the moves of a crowd are most of a frame's work, and the check is theirs to skip.
    void moveAt(uint32_t slot, const vec3& pos, const quat& rot, const vec3& scale) {
        if (shapes::isSquare(rot))
            moveSquareAt(slot, pos, scale);
        else
            moveTurnedAt(slot, pos, rot, scale);
    }
    // A body square to the world (no rotation), the common mover: a few vector sums, no call.
    [[gnu::always_inline]] inline void moveSquareAt(uint32_t slot, vec3 pos, vec3 scale);
    [[gnu::always_inline]] inline void moveTurnedAt(uint32_t slot, const vec3& pos, const quat& rot, const vec3& scale);
    // Whether the shape's contacts that go on are reported (Stay events); off by default, as a
    // step otherwise reports every contact it holds.
    void setReportsStay(ShapeId id, bool on);

    // One step: pairs that overlap now get Begin (new), Stay (still, when either side reports
    // stays) or End (no longer), in the order of their slots. Only shapes moved since the last
    // step are tested again; the others keep their contacts.
    void step();
    const std::vector<ContactEvent>& events() const { return events_; }

    // The shapes in contact with `id` now, appended.
    void contactsOf(ShapeId id, std::vector<ShapeId>& out) const;

    // First hit along the ray among shapes whose layer is in `mask`; triggers count. A shape the
    // ray starts inside is not hit.
    std::optional<ShapeHit> raycast(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity(),
                                    uint32_t mask = ~uint32_t{0}) const;
    // A sphere swept along the ray; `distance` is how far its centre travelled, `point` lies on
    // the shape hit. Shapes the sphere already overlaps at the start are not hit.
    std::optional<ShapeHit> sphereCast(const Ray& ray, float radius,
                                       float maxDistance = std::numeric_limits<float>::infinity(),
                                       uint32_t mask = ~uint32_t{0}) const;

    // The shape in the world, as the overlap tests and casts see it.
    const WorldShape& worldShape(ShapeId id) const { return fullShape(static_cast<int>(id.index)); }

    size_t shapeCount() const { return count_; }
    size_t contactCount() const { return contacts_.size(); }
    // Shapes whose contacts were looked at again in the last step (they had moved).
    size_t movedLastStep() const { return movedLastStep_; }

private:
    struct Slot {
        uint32_t generation = 0;  // bumped on every destroy
        uint32_t contacts = 0;    // contacts naming this slot (lets destroy skip the scan)
        uint32_t layer = 1, mask = ~uint32_t{0};
        bool live = false;
        bool reportsStay = false;
    };
    struct Contact {
        int a = 0, b = 0;  // slots, a < b
        uint32_t genA = 0, genB = 0;
        bool operator<(const Contact& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    // What the pair test reads of a shape, dense by slot, so the hot loop stays in cache.
    struct Narrow {
        F4 c{};     // lane 3: a sphere's radius
        F4 half{};  // a box's half size
    };
    // Per slot, in one byte a move reads and writes. kQueued: in queue_, moved since the last
    // step. kShapeOld: shapes_ lags behind narrow_, worked out when a cast or turned pair needs it.
    static constexpr uint8_t kValid = 1, kSphere = 2, kTurned = 4, kFiltered = 8, kQueued = 16, kShapeOld = 32;

    void take(int slot, const ShapeDef& def);
    // Marks the slot moved; queue_ always has room for every slot and every stale entry.
    void queue(uint32_t slot, uint8_t oldFlags) {
        if (!(oldFlags & kQueued)) queue_[queued_++] = static_cast<int>(slot);
    }
    void roomInQueue();
    // The slot's whole shape, brought up to date first if only its dense parts were.
    const WorldShape& fullShape(int slot) const;
    bool touching(int a, int b) const;
    inline bool squareTouching(int a, int b, uint8_t fx, uint8_t fy) const;
    // Pairs with a turned or filtered side.
    [[gnu::noinline]] bool touchingApart(int a, int b, uint8_t fx, uint8_t fy) const;
    bool accepts(int a, int b) const {
        return (slots_[a].layer & slots_[b].mask) && (slots_[b].layer & slots_[a].mask);
    }
    // The moved shapes' pairs found touching now, sorted (found_); moved ones flagged in isMoved_.
    void findContacts();
    // nextContacts_: the held contacts without a moved side, and what was found.
    void mergeFound();
    template <class HitFn>
    std::optional<ShapeHit> cast(const Ray& ray, float maxDistance, uint32_t mask, HitFn&& hit) const;
    void sortPairs(std::vector<uint64_t>& v);

    std::vector<Slot> slots_;
    std::vector<LocalShape> locals_;          // by slot
    mutable std::vector<WorldShape> shapes_;  // by slot
    std::vector<Narrow> narrow_;              // by slot
    std::vector<uint8_t> flags_;              // by slot: kValid, kSphere, kTurned, kFiltered
    std::vector<int> free_;
    size_t count_ = 0;
    std::vector<Contact> contacts_;  // sorted by (a, b)
    BroadPhase broad_;
    std::vector<int> queue_;  // first queued_: slots moved since the last step, each once (kQueued)
    size_t queued_ = 0;
    size_t staleQueued_ = 0;  // entries of queue_ whose shape was destroyed since

    // Scratch of the step, kept to reuse the memory.
    std::vector<int> moved_;
    std::vector<uint8_t> isMoved_;  // by slot
    std::vector<uint64_t> found_;   // pairs found this step, lower slot in the high half
    std::vector<uint64_t> sortScratch_;
    std::vector<uint32_t> sortCount_;  // by slot, zero between sorts
    std::vector<uint64_t> sortBits_;   // a bit a slot, clear between sorts
    std::vector<Contact> nextContacts_;
    std::vector<ContactEvent> events_;
    size_t movedLastStep_ = 0;
    size_t stayShapes_ = 0;  // live shapes that report stays
};

inline void PhysicsSpace::moveSquareAt(uint32_t slot, vec3 pos, vec3 scale) {
    uint8_t& flags = flags_[slot];
    const uint8_t old = flags;
    F4 c, reach;
    const bool valid = shapes::squareAt(locals_[slot], old & kSphere, lanes(pos), lanes(scale), c, reach);
    Narrow& n = narrow_[slot];
    n.c = c;
    n.c[3] = reach[0];
    n.half = reach;
    flags = static_cast<uint8_t>((old & (kSphere | kFiltered)) | kQueued | kShapeOld | (valid ? kValid : 0));
    queue(slot, old);
    broad_.moveKnown(static_cast<int>(slot), {c - reach, c + reach}, valid);
}

inline void PhysicsSpace::moveTurnedAt(uint32_t index, const vec3& pos, const quat& rot, const vec3& scale) {
    const int slot = static_cast<int>(index);
    WorldShape& s = shapes_[slot];
    uint8_t& flags = flags_[slot];
    const uint8_t old = flags;
    shapes::computeAt(locals_[slot], old & kSphere, pos, rot, scale, s);
    Narrow& n = narrow_[slot];
    n.c = F4{s.c.x, s.c.y, s.c.z, s.radius};
    n.half = lanes(s.half);
    flags = static_cast<uint8_t>((old & (kSphere | kFiltered)) | kQueued | (s.valid ? kValid : 0) |
                                 (s.turned ? kTurned : 0));
    queue(index, old);
    broad_.moveKnown(slot, box4(s.bounds), s.valid);
}
