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
    s.sphere = def.kind == ShapeKind::Sphere;
    s.layer = def.layer;
    s.mask = def.mask;
    locals_[slot] = shapes::localOf(def);
    const bool filtered = def.layer != 1 || def.mask != ~uint32_t{0};
    flags_[slot] = static_cast<uint8_t>((flags_[slot] & ~kFiltered) | (filtered ? kFiltered : 0));
}

void PhysicsSpace::setShape(ShapeId id, const ShapeDef& def, vec3 pos, quat rot, vec3 scale) {
    if (!contains(id)) return;
    take(static_cast<int>(id.index), def);
    move(id, pos, rot, scale);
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
    if (s.queued) ++staleQueued_;
    s.queued = false;  // a stale entry in queue_ is skipped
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
    auto& s = const_cast<Slot&>(slots_[slot]);
    WorldShape& w = shapes_[slot];
    if (s.shapeOld) {
        // Square to the world: the dense copy holds all of it.
        const Narrow& n = narrow_[slot];
        const LocalShape& l = locals_[slot];
        w.sphere = s.sphere;
        w.trigger = l.trigger;
        w.valid = flags_[slot] & kValid;
        w.c = xyz(n.c);
        if (s.sphere)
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
        s.shapeOld = false;
    }
    return w;
}

// shapes::overlap for a pair whose bounds the broad phase found overlapping; shapes square to
// the world are settled from the dense copy, the same sums as there.
bool PhysicsSpace::touching(int a, int b) const {
    const uint8_t fx = flags_[a], fy = flags_[b];
    if (!(fx & fy & kValid)) return false;
    if (((fx | fy) & kFiltered) && !accepts(a, b)) return false;
    if ((fx | fy) & kTurned) return shapes::overlap(fullShape(a), fullShape(b));
    const bool sx = fx & kSphere, sy = fy & kSphere;
    const Narrow& x = narrow_[a];
    const Narrow& y = narrow_[b];
    if (sx && sy) {
        const float r = x.c[3] + y.c[3];
        const vec3 d = xyz(x.c) - xyz(y.c);
        return glm::dot(d, d) <= r * r;
    }
    if (!sx && !sy) return true;  // boxes square to the world are their bounds
    const Narrow& s = sx ? x : y;
    const Narrow& box = sx ? y : x;
    const vec3 bc = xyz(box.c), sc = xyz(s.c), half = xyz(box.half);
    const vec3 q = bc + glm::clamp(sc - bc, -half, half);
    const vec3 d = q - sc;
    return glm::dot(d, d) <= s.c[3] * s.c[3];
}

// Pairs (lower slot in the high half) in order, by radix on the slot bits in use: comparison
// sorts guess wrong at every other step on pairs found in no order.
void PhysicsSpace::sortPairs(std::vector<uint64_t>& v, std::vector<uint64_t>& scratch, uint32_t slots) {
    if (v.size() < 64) {
        std::sort(v.begin(), v.end());
        return;
    }
    int bits = 1;
    while (bits < 32 && (uint32_t{1} << bits) < slots) ++bits;
    auto packed = [bits](uint64_t p) { return (p >> 32) << bits | (p & 0xffffffffu); };
    scratch.resize(v.size());
    uint64_t* from = v.data();
    uint64_t* to = scratch.data();
    for (int shift = 0; shift < 2 * bits; shift += 8) {
        uint32_t count[257] = {};
        for (size_t i = 0; i < v.size(); ++i) ++count[((packed(from[i]) >> shift) & 0xff) + 1];
        for (int b = 0; b < 256; ++b) count[b + 1] += count[b];
        for (size_t i = 0; i < v.size(); ++i) to[count[(packed(from[i]) >> shift) & 0xff]++] = from[i];
        std::swap(from, to);
    }
    if (from != v.data()) std::copy(from, from + v.size(), v.data());
}

void PhysicsSpace::findContacts() {
    moved_.clear();
    if (staleQueued_ == 0) {
        // Nothing left the queue since the last step: it is the moved list as it stands.
        moved_.swap(queue_);
        for (int slot : moved_) {
            slots_[slot].queued = false;
            isMoved_[slot] = 1;
        }
    } else {
        for (int slot : queue_) {
            Slot& s = slots_[slot];
            if (!s.queued) continue;
            s.queued = false;
            moved_.push_back(slot);
            isMoved_[slot] = 1;
        }
        staleQueued_ = 0;
    }
    queue_.clear();
    movedLastStep_ = moved_.size();

    found_.clear();
    broad_.movedPairs(moved_, isMoved_, [&](int a, int b) {
        if (!touching(a, b)) return;
        const auto lo = static_cast<uint64_t>(std::min(a, b)), hi = static_cast<uint64_t>(std::max(a, b));
        found_.push_back(lo << 32 | hi);
    });
    sortPairs(found_, sortScratch_, static_cast<uint32_t>(slots_.size()));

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
        // compared, and the held list is written again only when one did.
        size_t j = 0;
        bool changed = false;
        auto beginFound = [&] {
            begin(static_cast<int>(found_[j] >> 32), static_cast<int>(found_[j] & 0xffffffff));
            changed = true;
            ++j;
        };
        for (const Contact& k : contacts_) {
            if (!(isMoved_[k.a] | isMoved_[k.b])) continue;
            const uint64_t key = static_cast<uint64_t>(k.a) << 32 | static_cast<uint64_t>(k.b);
            while (j < found_.size() && found_[j] < key) beginFound();
            if (j < found_.size() && found_[j] == key) {
                ++j;
                continue;
            }
            end(k);
            changed = true;
        }
        while (j < found_.size()) beginFound();
        if (changed) {
            mergeFound();
            contacts_.swap(nextContacts_);
        }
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
