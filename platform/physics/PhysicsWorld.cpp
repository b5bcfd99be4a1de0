#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/SphereCollider.h"

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() {
    // Colliders kept alive past this world (objects kept across a scene load) must not point here.
    for (size_t i = 0; i < proxies_.size(); ++i)
        if (proxies_[i].collider && lives_[i]) {
            proxies_[i].collider->gameObject().removeWatcher(*this, static_cast<int>(i));
            proxies_[i].collider->world_ = nullptr;
            proxies_[i].collider->proxy = -1;
        }
}

void PhysicsWorld::add(Collider& c) {
    if (c.world_ == this) return;
    if (c.world_) c.world_->remove(c);
    int slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<int>(proxies_.size());
        proxies_.emplace_back();
        shapes_.emplace_back();
        narrow_.emplace_back();
        flags_.push_back(0);
        locals_.emplace_back();
        lives_.emplace_back();
        isMoved_.push_back(0);
    }
    Proxy& p = proxies_[slot];
    p.collider = &c;
    lives_[slot] = Ref<Collider>(c);
    p.contacts = 0;
    p.settled = false;
    p.sphere = dynamic_cast<SphereCollider*>(&c) != nullptr;
    p.listens = c.gameObject().componentHooks();
    c.world_ = this;
    c.proxy = slot;
    c.gameObject().addWatcher(*this, slot);
    ++count_;
    // Its shape fields may still be set after it joins: the shape is taken at the next step.
    queue(slot);
}

void PhysicsWorld::queue(int slot) {
    Proxy& p = proxies_[slot];
    p.stale = true;
    p.shapeOld = true;
    if (p.queued) return;
    p.queued = true;
    queue_.push_back(slot);
}

void PhysicsWorld::fieldsChanged(const Collider& c) {
    if (c.world_ != this || c.proxy < 0) return;
    const Proxy& p = proxies_[c.proxy];
    if (p.settled) locals_[c.proxy] = shapes::localOf(c, p.sphere);  // else taken at the first step
    objectMoved(c.gameObject(), c.proxy);
}

void PhysicsWorld::objectMoved(GameObject& obj, int slot) {
    Proxy& p = proxies_[slot];
    if (!p.settled) {
        queue(slot);  // its fields may still change before the first step: taken then
        return;
    }
    Box4 bounds;
    const bool valid = reshape(obj, slot, p.sphere, bounds);
    broad_.update(slot, bounds, valid, locals_[slot].trigger);
    if (p.queued) return;
    p.queued = true;
    queue_.push_back(slot);
}

void PhysicsWorld::refreshListeners(const Collider& c) {
    if (c.world_ == this && c.proxy >= 0) proxies_[c.proxy].listens = c.gameObject().componentHooks();
}

bool PhysicsWorld::live(int slot, uint32_t gen) const {
    if (slot < 0 || static_cast<size_t>(slot) >= proxies_.size()) return false;
    const Proxy& p = proxies_[slot];
    return p.collider && p.generation == gen;
}

void PhysicsWorld::release(int slot) {
    Proxy& p = proxies_[slot];
    if (p.contacts > 0) {
        for (const Contact& k : contacts_)
            if (k.a == slot || k.b == slot) {
                int other = k.a == slot ? k.b : k.a;
                if (proxies_[other].contacts > 0) --proxies_[other].contacts;
            }
        std::erase_if(contacts_, [slot](const Contact& k) { return k.a == slot || k.b == slot; });
    }
    if (p.collider && lives_[slot]) {
        p.collider->gameObject().removeWatcher(*this, slot);
        p.collider->world_ = nullptr;
        p.collider->proxy = -1;
    }
    p.collider = nullptr;
    lives_[slot].reset();
    p.contacts = 0;
    p.queued = false;  // a stale entry in queue_ is skipped
    ++p.generation;
    broad_.remove(slot);
    free_.push_back(slot);
    --count_;
}

void PhysicsWorld::remove(Collider& c) {
    if (c.world_ != this || c.proxy < 0) return;
    int slot = c.proxy;
    // Partners to tell, gathered first: their handlers may change the contact list.
    std::vector<std::pair<Ref<Collider>, uint32_t>> partners;
    if (proxies_[slot].contacts > 0)
        for (const Contact& k : contacts_)
            if (k.a == slot || k.b == slot) {
                int other = k.a == slot ? k.b : k.a;
                partners.emplace_back(lives_[other], proxies_[other].generation);
            }
    release(slot);
    Scene* scene = c.gameObject().scene();
    if (scene && scene->unloading()) return;
    for (auto& [ref, gen] : partners) {
        Collider* o = ref.get();
        if (!o || o->world_ != this || proxies_[o->proxy].generation != gen) continue;
        deliver(EventKind::Exit, *o, c);
    }
}

void PhysicsWorld::forget(Collider& c) {
    if (c.world_ == this && c.proxy >= 0) release(c.proxy);
}

void PhysicsWorld::adoptFrom(GameObject& keptRoot) {
    for (auto& comp : keptRoot.components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->isActiveAndEnabled()) add(*c);
    for (auto& ch : keptRoot.children()) adoptFrom(*ch);
}

size_t PhysicsWorld::colliderCount() const { return count_; }
size_t PhysicsWorld::contactCount() const { return contacts_.size(); }

bool PhysicsWorld::overlap(const Collider& a, const Collider& b) {
    bool sa = dynamic_cast<const SphereCollider*>(&a) != nullptr;
    bool sb = dynamic_cast<const SphereCollider*>(&b) != nullptr;
    return shapes::overlap(shapes::of(a, sa), shapes::of(b, sb));
}

inline bool PhysicsWorld::reshape(const GameObject& obj, int slot, bool sphere, Box4& bounds) {
    // A root's pose is its local one, passed by value so it stays in registers; the walk up
    // the parents writes through pointers.
    if (!obj.parent()) return reshapeAt(slot, sphere, obj.localPosition(), obj.localRotation(), obj.localScale(), bounds);
    vec3 pos, scale;
    quat rot;
    obj.worldPose(pos, rot, scale);
    return reshapeAt(slot, sphere, pos, rot, scale, bounds);
}

inline bool PhysicsWorld::reshapeAt(int slot, bool sphere, vec3 pos, quat rot, vec3 scale, Box4& bounds) {
    Narrow& n = narrow_[slot];
    const LocalShape& l = locals_[slot];
    if (shapes::isSquare(rot)) {
        F4 c, reach;
        const bool valid = shapes::squareAt(l, sphere, lanes(pos), lanes(scale), c, reach);
        n.c = c;
        n.c[3] = reach[0];
        n.half = reach;
        flags_[slot] = static_cast<uint8_t>((valid ? kValid : 0) | (sphere ? kSphere : 0));
        bounds = {c - reach, c + reach};
        proxies_[slot].shapeOld = true;
        return valid;
    }
    WorldShape& s = shapes_[slot];
    shapes::computeAt(l, sphere, pos, rot, scale, s);
    proxies_[slot].shapeOld = false;
    n.c = F4{s.c.x, s.c.y, s.c.z, s.radius};
    n.half = lanes(s.half);
    flags_[slot] = static_cast<uint8_t>((s.valid ? kValid : 0) | (s.sphere ? kSphere : 0) | (s.turned ? kTurned : 0));
    bounds = box4(s.bounds);
    return s.valid;
}

const WorldShape& PhysicsWorld::fullShape(int slot) const {
    auto& p = const_cast<Proxy&>(proxies_[slot]);
    if (p.shapeOld && p.collider && lives_[slot]) {
        // Before its first step its fields are read afresh; after it, the ones the step took.
        const LocalShape l = p.stale ? shapes::localOf(*p.collider, p.sphere) : locals_[slot];
        vec3 pos, scale;
        quat rot;
        p.collider->gameObject().worldPose(pos, rot, scale);
        shapes::computeAt(l, p.sphere, pos, rot, scale, shapes_[slot]);
        p.shapeOld = false;
    }
    return shapes_[slot];
}

// shapes::overlap for a pair whose bounds the broad phase found overlapping; shapes square to
// the world are settled from the dense copy, the same sums as there.
bool PhysicsWorld::touching(int a, int b) const {
    const uint8_t fx = flags_[a], fy = flags_[b];
    if (!(fx & fy & kValid)) return false;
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
void PhysicsWorld::sortPairs(std::vector<uint64_t>& v, std::vector<uint64_t>& scratch, uint32_t slots) {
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

void PhysicsWorld::findContacts() {
    // The colliders that moved since the last step get their shapes and cells again.
    moved_.clear();
    for (int slot : queue_) {
        Proxy& p = proxies_[slot];
        if (!p.queued) continue;
        p.queued = false;
        if (!p.collider) continue;
        if (p.stale || !p.settled) {
            // Joined since the last step: its shape fields are final now.
            locals_[slot] = shapes::localOf(*p.collider, p.sphere);
            Box4 bounds;
            const bool valid = reshape(p.collider->gameObject(), slot, p.sphere, bounds);
            broad_.update(slot, bounds, valid, locals_[slot].trigger);
        }
        p.stale = false;
        p.settled = true;
        moved_.push_back(slot);
        isMoved_[slot] = 1;
    }
    queue_.clear();
    movedLastStep_ = moved_.size();

    found_.clear();
    broad_.movedPairs(moved_, isMoved_, [&](int a, int b) {
        if (!touching(a, b)) return;
        const auto lo = static_cast<uint64_t>(std::min(a, b)), hi = static_cast<uint64_t>(std::max(a, b));
        found_.push_back(lo << 32 | hi);
    });
    sortPairs(found_, sortScratch_, static_cast<uint32_t>(proxies_.size()));

    // Pairs where neither moved keep what they had; the rest is what was found.
    nextContacts_.clear();
    size_t j = 0;
    auto take = [&](uint64_t f) {
        Contact k;
        k.a = static_cast<int>(f >> 32);
        k.b = static_cast<int>(f & 0xffffffff);
        k.genA = proxies_[k.a].generation;
        k.genB = proxies_[k.b].generation;
        nextContacts_.push_back(k);
    };
    for (const Contact& k : contacts_) {
        if (isMoved_[k.a] || isMoved_[k.b]) continue;
        const uint64_t key = static_cast<uint64_t>(k.a) << 32 | static_cast<uint64_t>(k.b);
        while (j < found_.size() && found_[j] < key) take(found_[j++]);
        nextContacts_.push_back(k);
    }
    while (j < found_.size()) take(found_[j++]);
    for (int slot : moved_) isMoved_[slot] = 0;
}

void PhysicsWorld::step() {
    if (stepping_) return;
    stepping_ = true;
    findContacts();

    // Compare with the contacts of the last step; both lists are sorted.
    events_.clear();
    size_t i = 0, j = 0;
    while (i < contacts_.size() || j < nextContacts_.size()) {
        if (j == nextContacts_.size() || (i < contacts_.size() && contacts_[i] < nextContacts_[j])) {
            const Contact& k = contacts_[i++];
            --proxies_[k.a].contacts;
            --proxies_[k.b].contacts;
            events_.push_back({EventKind::Exit, k});
        } else if (i == contacts_.size() || nextContacts_[j] < contacts_[i]) {
            const Contact& k = nextContacts_[j++];
            ++proxies_[k.a].contacts;
            ++proxies_[k.b].contacts;
            events_.push_back({EventKind::Enter, k});
        } else {
            events_.push_back({EventKind::Stay, nextContacts_[j]});
            ++i;
            ++j;
        }
    }
    contacts_.swap(nextContacts_);

    // Handed out after the step, so handlers may add, remove or move colliders freely; an event
    // whose collider has left since is dropped (its exit was sent when it left). Objects whose
    // components take no such event are passed over without being touched.
    std::vector<Event> events;
    events.swap(events_);
    for (const Event& ev : events) {
        const uint8_t bit = ev.kind == EventKind::Enter  ? kHookTriggerEnter
                            : ev.kind == EventKind::Stay ? kHookTriggerStay
                                                         : kHookTriggerExit;
        const Proxy& pa = proxies_[ev.pair.a];
        const Proxy& pb = proxies_[ev.pair.b];
        if (!((pa.listens | pb.listens) & bit)) continue;  // nobody on either side takes it
        if (!live(ev.pair.a, ev.pair.genA) || !live(ev.pair.b, ev.pair.genB)) continue;
        if (proxies_[ev.pair.a].listens & bit)
            deliver(ev.kind, *proxies_[ev.pair.a].collider, *proxies_[ev.pair.b].collider);
        if (!live(ev.pair.a, ev.pair.genA) || !live(ev.pair.b, ev.pair.genB)) continue;
        if (proxies_[ev.pair.b].listens & bit)
            deliver(ev.kind, *proxies_[ev.pair.b].collider, *proxies_[ev.pair.a].collider);
    }
    events.clear();
    events_.swap(events);
    stepping_ = false;
}

void PhysicsWorld::deliver(EventKind kind, Collider& receiver, Collider& other) {
    const uint8_t bit = kind == EventKind::Enter  ? kHookTriggerEnter
                        : kind == EventKind::Stay ? kHookTriggerStay
                                                  : kHookTriggerExit;
    GameObject& obj = receiver.gameObject();
    Ref<Collider> otherRef(other);
    // Weak handles taken first: a handler may add or destroy components. Objects seldom carry
    // more than a few, so those fit on the stack and a step's events allocate nothing.
    constexpr size_t kInline = 8;
    const size_t n = obj.components().size();
    Ref<Component> inlineTargets[kInline];
    std::vector<Ref<Component>> heapTargets;
    Ref<Component>* targets = inlineTargets;
    if (n > kInline) {
        heapTargets.resize(n);
        targets = heapTargets.data();
    }
    size_t count = 0;
    for (size_t i = 0; i < n; ++i)
        if (obj.components()[i]->hooks() & bit) targets[count++] = obj.components()[i].get();
    for (size_t i = 0; i < count; ++i) {
        Component* c = targets[i].get();
        Collider* o = otherRef.get();
        if (!o) return;
        if (!c || !c->isActiveAndEnabled()) continue;
        switch (kind) {
            case EventKind::Enter: c->onTriggerEnter(*o); break;
            case EventKind::Stay: c->onTriggerStay(*o); break;
            case EventKind::Exit: c->onTriggerExit(*o); break;
        }
    }
}

template <class HitFn>
std::optional<RaycastHit> PhysicsWorld::cast(const Ray& ray, float maxDistance, HitFn&& hitFn) const {
    std::optional<RaycastHit> best;
    if (!shapes::finite(ray.origin) || !shapes::finite(ray.direction) ||
        glm::dot(ray.direction, ray.direction) < 1e-12f)
        return best;
    Ray r{ray.origin, glm::normalize(ray.direction)};
    float limit = std::isnan(maxDistance) ? 0.f : maxDistance;
    for (size_t i = 0; i < proxies_.size(); ++i) {
        const Proxy& p = proxies_[i];
        if (!p.collider || !lives_[i]) continue;
        const WorldShape& s = fullShape(static_cast<int>(i));
        if (!s.valid) continue;
        RaycastHit hit;
        if (!hitFn(r, s, hit)) continue;
        if (hit.distance > limit || (best && hit.distance >= best->distance)) continue;
        hit.collider = p.collider;
        best = hit;
    }
    return best;
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Ray& ray, float maxDistance) const {
    return cast(ray, maxDistance,
                [](const Ray& r, const WorldShape& s, RaycastHit& hit) { return casts::ray(r, s, hit); });
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(const Ray& ray, float radius, float maxDistance) const {
    if (!std::isfinite(radius) || radius < 0) return std::nullopt;
    return cast(ray, maxDistance, [radius](const Ray& r, const WorldShape& s, RaycastHit& hit) {
        return casts::sphere(r, radius, s, hit);
    });
}
