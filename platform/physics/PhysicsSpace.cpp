#include "platform/physics/PhysicsSpace.h"

#include <algorithm>
#include <cmath>

ShapeId PhysicsSpace::create(const ShapeDef& def, vec3 pos, quat rot, vec3 scale) {
    int slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<int>(slots_.size());
        slots_.emplace_back();
        locals_.emplace_back();
        shapes_.emplace_back();
        narrow_.emplace_back();
        flags_.push_back(0);
        isMoved_.push_back(0);
        sortCount_.push_back(0);
        if (sortBits_.size() * 64 < slots_.size()) sortBits_.push_back(0);
        roomInQueue();
        broad_.update(slot, Box4{}, false, false);  // known to it from here on: moves take its short path
    }
    Slot& s = slots_[slot];
    s.live = true;
    s.contacts = 0;
    s.reportsStay = false;
    ++count_;
    const ShapeId id{static_cast<uint32_t>(slot), s.generation};
    setShape(id, def, pos, rot, scale);
    return id;
}

void PhysicsSpace::take(int slot, const ShapeDef& def) {
    Slot& s = slots_[slot];
    s.layer = def.layer;
    s.mask = def.mask;
    locals_[slot] = shapes::localOf(def);
    const bool filtered = def.layer != 1 || def.mask != ~uint32_t{0};
    const bool sphere = def.kind == ShapeKind::Sphere;
    flags_[slot] = static_cast<uint8_t>((flags_[slot] & ~(kFiltered | kSphere)) | (filtered ? kFiltered : 0) |
                                        (sphere ? kSphere : 0));
}

void PhysicsSpace::setShape(ShapeId id, const ShapeDef& def, vec3 pos, quat rot, vec3 scale) {
    if (!contains(id)) return;
    const int slot = static_cast<int>(id.index);
    take(slot, def);
    moveAt(id.index, pos, rot, scale);
    // A move keeps the broad phase's trigger flag as it was: the new one is told here.
    broad_.retag(slot, flags_[slot] & kValid, def.trigger);
}

void PhysicsSpace::roomInQueue() {
    // A slot destroyed while queued leaves a stale entry and may be queued again once reused.
    const size_t want = slots_.size() + staleQueued_;
    if (queue_.size() < want) queue_.resize(std::max(want, queue_.size() * 2));
}

void PhysicsSpace::setReportsStay(ShapeId id, bool on) {
    if (!contains(id) || slots_[id.index].reportsStay == on) return;
    slots_[id.index].reportsStay = on;
    stayShapes_ += on ? 1 : -1;
}

void PhysicsSpace::destroy(ShapeId id) {
    if (!contains(id)) return;
    const int slot = static_cast<int>(id.index);
    Slot& s = slots_[slot];
    if (s.contacts > 0) {
        for (const Contact& k : contacts_)
            if (k.a == slot || k.b == slot) {
                const int other = k.a == slot ? k.b : k.a;
                if (slots_[other].contacts > 0) --slots_[other].contacts;
            }
        std::erase_if(contacts_, [slot](const Contact& k) { return k.a == slot || k.b == slot; });
    }
    if (s.reportsStay) --stayShapes_;
    s.reportsStay = false;
    s.live = false;
    s.contacts = 0;
    if (flags_[slot] & kQueued) {
        ++staleQueued_;  // its entry in queue_ is skipped
        roomInQueue();
    }
    flags_[slot] &= static_cast<uint8_t>(~kQueued);
    ++s.generation;
    broad_.remove(slot);
    free_.push_back(slot);
    --count_;
}

void PhysicsSpace::contactsOf(ShapeId id, std::vector<ShapeId>& out) const {
    if (!contains(id)) return;
    const int slot = static_cast<int>(id.index);
    if (slots_[slot].contacts == 0) return;
    for (const Contact& k : contacts_)
        if (k.a == slot || k.b == slot) {
            const int other = k.a == slot ? k.b : k.a;
            out.push_back({static_cast<uint32_t>(other), slots_[other].generation});
        }
}

const WorldShape& PhysicsSpace::fullShape(int slot) const {
    WorldShape& w = shapes_[slot];
    auto& flags = const_cast<uint8_t&>(flags_[slot]);
    if (flags & kShapeOld) {
        // Square to the world: the dense copy holds all of it.
        const Narrow& n = narrow_[slot];
        w.sphere = flags & kSphere;
        w.valid = flags & kValid;
        w.c = xyz(n.c);
        if (w.sphere)
            w.radius = n.c[3];
        else
            w.half = xyz(n.half);
        if (w.turned) {
            w.axis[0] = vec3(1, 0, 0);
            w.axis[1] = vec3(0, 1, 0);
            w.axis[2] = vec3(0, 0, 1);
            w.turned = false;
        }
        w.bounds = {xyz(n.c - n.half), xyz(n.c + n.half)};
        flags &= static_cast<uint8_t>(~kShapeOld);
    }
    return w;
}

// shapes::overlap for two valid shapes square to the world whose bounds overlap, from the dense
// copy, the same sums as there. Kinds come mixed at random, so the sums are chosen without a
// branch: a ball against the closest point of the other shape, where a ball on that side counts
// as a box of no size and a box as a ball of none; two boxes are their bounds.
inline bool PhysicsSpace::squareTouching(int a, int b, uint8_t fx, uint8_t fy) const {
    const int sx = (fx & kSphere) >> 1, sy = (fy & kSphere) >> 1;
    // Picked by masks: the compiler would branch on a choice of references.
    const int swap = (a ^ b) & (sx - 1);  // the ball in slot a unless only b is one
    const Narrow& ball = narrow_[a ^ swap];
    const Narrow& other = narrow_[b ^ swap];
    const int twoBalls = sx & sy;
    const F4 half = reinterpret_cast<F4>(reinterpret_cast<I4>(other.half) & (twoBalls - 1));
    const F4 v = ball.c - other.c;
    const F4 lo = -half;
    const F4 above = v < lo ? lo : v;
    const F4 q = other.c + (above > half ? half : above);
    const F4 d = q - ball.c;
    const float r = ball.c[3] + other.c[3] * static_cast<float>(twoBalls);
    const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    return !(sx | sy) | (dd <= r * r);
}

// For a pair whose bounds the broad phase found overlapping.
bool PhysicsSpace::touching(int a, int b) const {
    const uint8_t fx = flags_[a], fy = flags_[b];
    if (!(fx & fy & kValid)) return false;
    if ((fx | fy) & (kFiltered | kTurned)) return touchingApart(a, b, fx, fy);
    return squareTouching(a, b, fx, fy);
}

bool PhysicsSpace::touchingApart(int a, int b, uint8_t fx, uint8_t fy) const {
    if (((fx | fy) & kFiltered) && !accepts(a, b)) return false;
    if ((fx | fy) & kTurned) return shapes::overlap(fullShape(a), fullShape(b));
    return squareTouching(a, b, fx, fy);
}

// Pairs (lower slot in the high half) in order: counted out by the lower slot, a bit a slot
// marking the ones in use so the count walks no more than it must, then put in order within
// each lower slot, which holds only a few as a rule. Found pairs come in no order, where
// comparison sorts guess wrong at every other step.
void PhysicsSpace::sortPairs(std::vector<uint64_t>& v) {
    const size_t size = v.size();
    if (size < 64) {
        std::sort(v.begin(), v.end());
        return;
    }
    sortScratch_.resize(size);
    uint32_t* count = sortCount_.data();
    uint64_t* bits = sortBits_.data();
    const uint64_t* from = v.data();
    uint64_t* to = sortScratch_.data();
    auto lowOf = [](uint64_t p) { return static_cast<uint32_t>(p >> 32); };
    for (size_t i = 0; i < size; ++i) {
        const uint32_t k = lowOf(from[i]);
        bits[k >> 6] |= uint64_t{1} << (k & 63);
        ++count[k];
    }
    // Each slot's count becomes where its pairs start; the marks are cleared on the way.
    uint32_t at = 0, most = 0;
    for (size_t w = 0, words = sortBits_.size(); w < words; ++w) {
        for (uint64_t m = bits[w]; m; m &= m - 1) {
            const size_t k = w * 64 + static_cast<size_t>(__builtin_ctzll(m));
            const uint32_t n = count[k];
            most = std::max(most, n);
            count[k] = at;
            at += n;
        }
        bits[w] = 0;
    }
    for (size_t i = 0; i < size; ++i) to[count[lowOf(from[i])]++] = from[i];
    for (size_t i = 0; i < size; ++i) count[lowOf(from[i])] = 0;
    v.swap(sortScratch_);
    if (most > 16) {
        std::sort(v.begin(), v.end());  // a slot with many partners (a wide zone)
        return;
    }
    for (size_t i = 1; i < size; ++i) {
        const uint64_t p = v[i];
        size_t j = i;
        for (; j > 0 && v[j - 1] > p; --j) v[j] = v[j - 1];
        v[j] = p;
    }
}

void PhysicsSpace::findContacts() {
    if (staleQueued_ == 0) {
        // Nothing left the queue since the last step: it is the moved list as it stands.
        moved_.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(queued_));
        for (const int slot : moved_) {
            flags_[slot] &= static_cast<uint8_t>(~kQueued);
            isMoved_[slot] = 1;
        }
    } else {
        moved_.clear();
        for (size_t i = 0; i < queued_; ++i) {
            const int slot = queue_[i];
            uint8_t& flags = flags_[slot];
            if (!(flags & kQueued)) continue;  // its shape was destroyed since
            flags &= static_cast<uint8_t>(~kQueued);
            moved_.push_back(slot);
            isMoved_[slot] = 1;
        }
    }
    queued_ = 0;
    staleQueued_ = 0;
    movedLastStep_ = moved_.size();

    found_.clear();
    broad_.movedPairs(moved_, isMoved_, [&](int a, int b) {
        if (!touching(a, b)) return;
        const auto lo = static_cast<uint64_t>(std::min(a, b)), hi = static_cast<uint64_t>(std::max(a, b));
        found_.push_back(lo << 32 | hi);
    });
    sortPairs(found_);
}

void PhysicsSpace::mergeFound() {
    // Pairs where neither moved keep what they had; the rest is what was found.
    nextContacts_.clear();
    size_t j = 0;
    auto take = [&](uint64_t f) {
        Contact k;
        k.a = static_cast<int>(f >> 32);
        k.b = static_cast<int>(f & 0xffffffff);
        k.genA = slots_[k.a].generation;
        k.genB = slots_[k.b].generation;
        nextContacts_.push_back(k);
    };
    for (const Contact& k : contacts_) {
        if (isMoved_[k.a] || isMoved_[k.b]) continue;
        const uint64_t key = static_cast<uint64_t>(k.a) << 32 | static_cast<uint64_t>(k.b);
        while (j < found_.size() && found_[j] < key) take(found_[j++]);
        nextContacts_.push_back(k);
    }
    while (j < found_.size()) take(found_[j++]);
}

void PhysicsSpace::step() {
    findContacts();
    events_.clear();
    auto id = [](int slot, uint32_t gen) { return ShapeId{static_cast<uint32_t>(slot), gen}; };
    auto end = [&](const Contact& k) {
        --slots_[k.a].contacts;
        --slots_[k.b].contacts;
        events_.push_back({ContactEventKind::End, id(k.a, k.genA), id(k.b, k.genB)});
    };
    auto begin = [&](int a, int b) {
        ++slots_[a].contacts;
        ++slots_[b].contacts;
        events_.push_back({ContactEventKind::Begin, id(a, slots_[a].generation), id(b, slots_[b].generation)});
    };
    if (stayShapes_ == 0) {
        // No shape reports stays: only pairs with a moved side can change, so only those are
        // compared; the next list is written on the same walk, and kept only when one did.
        if (moved_.empty()) return;  // nothing found, nothing ended
        // Written through a pointer: a push_back a contact would keep the list's end in memory.
        const size_t most = contacts_.size() + found_.size();
        if (nextContacts_.size() < most) nextContacts_.resize(most);
        Contact* out = nextContacts_.data();
        const uint64_t* found = found_.data();
        const uint64_t* const foundEnd = found + found_.size();
        bool changed = false;
        auto beginFound = [&] {
            const int a = static_cast<int>(*found >> 32), b = static_cast<int>(*found & 0xffffffff);
            begin(a, b);
            *out++ = {a, b, slots_[a].generation, slots_[b].generation};
            changed = true;
            ++found;
        };
        for (const Contact& k : contacts_) {
            const uint64_t key = static_cast<uint64_t>(k.a) << 32 | static_cast<uint64_t>(k.b);
            while (found != foundEnd && *found < key) beginFound();
            if (!(isMoved_[k.a] | isMoved_[k.b])) {
                *out++ = k;
                continue;
            }
            if (found != foundEnd && *found == key) {
                *out++ = k;
                ++found;
                continue;
            }
            end(k);
            changed = true;
        }
        while (found != foundEnd) beginFound();
        nextContacts_.resize(static_cast<size_t>(out - nextContacts_.data()));
        if (changed) contacts_.swap(nextContacts_);
    } else {
        // Compare with the contacts of the last step; both lists are sorted.
        mergeFound();
        size_t i = 0, j = 0;
        while (i < contacts_.size() || j < nextContacts_.size()) {
            if (j == nextContacts_.size() || (i < contacts_.size() && contacts_[i] < nextContacts_[j])) {
                end(contacts_[i++]);
            } else if (i == contacts_.size() || nextContacts_[j] < contacts_[i]) {
                begin(nextContacts_[j].a, nextContacts_[j].b);
                ++j;
            } else {
                const Contact& k = nextContacts_[j];
                if (slots_[k.a].reportsStay || slots_[k.b].reportsStay)
                    events_.push_back({ContactEventKind::Stay, id(k.a, k.genA), id(k.b, k.genB)});
                ++i;
                ++j;
            }
        }
        contacts_.swap(nextContacts_);
    }
    for (int slot : moved_) isMoved_[slot] = 0;
}

template <class HitFn>
std::optional<ShapeHit> PhysicsSpace::cast(const Ray& ray, float maxDistance, uint32_t mask, HitFn&& hitFn) const {
    std::optional<ShapeHit> best;
    if (!shapes::finite(ray.origin) || !shapes::finite(ray.direction) ||
        glm::dot(ray.direction, ray.direction) < 1e-12f)
        return best;
    Ray r{ray.origin, glm::normalize(ray.direction)};
    float limit = std::isnan(maxDistance) ? 0.f : maxDistance;
    for (size_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (!s.live || !(s.layer & mask)) continue;
        const WorldShape& w = fullShape(static_cast<int>(i));
        if (!w.valid) continue;
        CastHit hit;
        if (!hitFn(r, w, hit)) continue;
        if (hit.distance > limit || (best && hit.distance >= best->distance)) continue;
        best = ShapeHit{{static_cast<uint32_t>(i), s.generation}, hit.point, hit.normal, hit.distance};
    }
    return best;
}

std::optional<ShapeHit> PhysicsSpace::raycast(const Ray& ray, float maxDistance, uint32_t mask) const {
    return cast(ray, maxDistance, mask,
                [](const Ray& r, const WorldShape& s, CastHit& hit) { return casts::ray(r, s, hit); });
}

std::optional<ShapeHit> PhysicsSpace::sphereCast(const Ray& ray, float radius, float maxDistance, uint32_t mask) const {
    if (!std::isfinite(radius) || radius < 0) return std::nullopt;
    return cast(ray, maxDistance, mask, [radius](const Ray& r, const WorldShape& s, CastHit& hit) {
        return casts::sphere(r, radius, s, hit);
    });
}
