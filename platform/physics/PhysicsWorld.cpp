#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/BoxCollider.h"

namespace {

bool finite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Closest point of an oriented box to p.
vec3 closestOnBox(vec3 c, const vec3 axis[3], vec3 half, vec3 p) {
    vec3 d = p - c;
    vec3 q = c;
    for (int i = 0; i < 3; ++i) {
        float t = std::clamp(glm::dot(d, axis[i]), -half[i], half[i]);
        q += axis[i] * t;
    }
    return q;
}

// Spreads the low 20 bits of v to every second bit.
uint64_t spread(uint64_t v) {
    v &= 0xFFFFF;
    v = (v | v << 16) & 0x0000FFFF0000FFFFULL;
    v = (v | v << 8) & 0x00FF00FF00FF00FFULL;
    v = (v | v << 4) & 0x0F0F0F0F0F0F0F0FULL;
    v = (v | v << 2) & 0x3333333333333333ULL;
    v = (v | v << 1) & 0x5555555555555555ULL;
    return v;
}

}  // namespace

// Z-order key of a ground cell; cells are within +-2^19 after clamping, so the key is exact.
uint64_t PhysicsWorld::mortonKey(int x, int z) {
    return spread(static_cast<uint64_t>(x + (1 << 19))) | spread(static_cast<uint64_t>(z + (1 << 19))) << 1;
}

// Stable LSD radix sort on the 40 key bits, a byte a pass; bytes that are the same in every key
// (the high ones, in any town) cost one counting pass and no moves.
void PhysicsWorld::radixSort(std::vector<CellItem>& v, std::vector<CellItem>& tmp) {
    constexpr int kBits = 8, kBuckets = 1 << kBits;
    tmp.resize(v.size());
    size_t count[kBuckets];
    for (int shift = kIndexBits; shift < 64; shift += kBits) {
        std::fill(std::begin(count), std::end(count), 0);
        for (const CellItem& it : v) ++count[(it.bits >> shift) & (kBuckets - 1)];
        if (!v.empty() && count[(v[0].bits >> shift) & (kBuckets - 1)] == v.size()) continue;
        size_t total = 0;
        for (size_t& c : count) {
            size_t k = c;
            c = total;
            total += k;
        }
        for (const CellItem& it : v) tmp[count[(it.bits >> shift) & (kBuckets - 1)]++] = it;
        v.swap(tmp);
    }
}

namespace {

}  // namespace

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() {
    // Colliders kept alive past this world (objects kept across a scene load) must not point here.
    for (auto& p : proxies_)
        if (p.collider && p.life) {
            p.collider->world_ = nullptr;
            p.collider->proxy = -1;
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
    }
    Proxy& p = proxies_[slot];
    p.collider = &c;
    p.life = Ref<Collider>(c);
    p.contacts = 0;
    p.sphere = dynamic_cast<SphereCollider*>(&c) != nullptr;
    c.world_ = this;
    c.proxy = slot;
    ++count_;
}

bool PhysicsWorld::live(int slot, uint32_t gen) const {
    if (slot < 0 || static_cast<size_t>(slot) >= proxies_.size()) return false;
    const Proxy& p = proxies_[slot];
    return p.collider && p.generation == gen && p.life;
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
    if (p.collider && p.life) {
        p.collider->world_ = nullptr;
        p.collider->proxy = -1;
    }
    p.collider = nullptr;
    p.life.reset();
    p.contacts = 0;
    ++p.generation;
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
                partners.emplace_back(proxies_[other].life, proxies_[other].generation);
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

void PhysicsWorld::adoptFrom(GameObject& keptRoot) {
    for (auto& comp : keptRoot.components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->isActiveAndEnabled()) add(*c);
    for (auto& ch : keptRoot.children()) adoptFrom(*ch);
}

size_t PhysicsWorld::colliderCount() const { return count_; }
size_t PhysicsWorld::contactCount() const { return contacts_.size(); }

PhysicsWorld::Shape PhysicsWorld::shapeOf(const Collider& c, bool sphere) {
    Shape s;
    s.sphere = sphere;
    s.trigger = c.isTrigger;
    if (sphere) {
        const auto& sc = static_cast<const SphereCollider&>(c);
        s.c = sc.worldCenter();
        s.radius = sc.worldRadius();
        s.valid = finite(s.c) && std::isfinite(s.radius);
        s.bounds = {s.c - vec3(s.radius), s.c + vec3(s.radius)};
    } else {
        const auto& bc = static_cast<const BoxCollider&>(c);
        s.c = bc.worldCenter();
        s.half = bc.worldHalfSize();
        glm::mat3 r = glm::mat3_cast(glm::normalize(c.gameObject().rotation()));
        for (int i = 0; i < 3; ++i) s.axis[i] = r[i];
        vec3 e = glm::abs(r[0]) * s.half.x + glm::abs(r[1]) * s.half.y + glm::abs(r[2]) * s.half.z;
        s.valid = finite(s.c) && finite(e) && finite(r[0]) && finite(r[1]) && finite(r[2]);
        s.bounds = {s.c - e, s.c + e};
    }
    return s;
}

bool PhysicsWorld::shapesOverlap(const Shape& a, const Shape& b) {
    if (!a.valid || !b.valid) return false;
    for (int i = 0; i < 3; ++i)
        if (a.bounds.max[i] < b.bounds.min[i] || b.bounds.max[i] < a.bounds.min[i]) return false;
    if (a.sphere && b.sphere) {
        float r = a.radius + b.radius;
        vec3 d = a.c - b.c;
        return glm::dot(d, d) <= r * r;
    }
    if (a.sphere || b.sphere) {
        const Shape& s = a.sphere ? a : b;
        const Shape& box = a.sphere ? b : a;
        vec3 q = closestOnBox(box.c, box.axis, box.half, s.c);
        vec3 d = q - s.c;
        return glm::dot(d, d) <= s.radius * s.radius;
    }
    // Separating axes of two oriented boxes: 3 + 3 face normals and 9 edge crosses.
    float R[3][3], AbsR[3][3];
    const float eps = 1e-6f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(a.axis[i], b.axis[j]);
            AbsR[i][j] = std::abs(R[i][j]) + eps;
        }
    vec3 tw = b.c - a.c;
    float t[3] = {glm::dot(tw, a.axis[0]), glm::dot(tw, a.axis[1]), glm::dot(tw, a.axis[2])};
    const vec3& ea = a.half;
    const vec3& eb = b.half;
    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        if (std::abs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        float tb = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::abs(tb) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            float d = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::abs(d) > ra + rb) return false;
        }
    }
    return true;
}

bool PhysicsWorld::overlap(const Collider& a, const Collider& b) {
    bool sa = dynamic_cast<const SphereCollider*>(&a) != nullptr;
    bool sb = dynamic_cast<const SphereCollider*>(&b) != nullptr;
    return shapesOverlap(shapeOf(a, sa), shapeOf(b, sb));
}

void PhysicsWorld::findPairs() {
    shapes_.clear();
    slots_.clear();
    slotBoxes_.clear();
    for (size_t i = 0; i < proxies_.size(); ++i) {
        const Proxy& p = proxies_[i];
        if (!p.collider) continue;
        if (!p.life) {
            release(static_cast<int>(i));  // freed without leaving: drop it quietly
            continue;
        }
        Shape s = shapeOf(*p.collider, p.sphere);
        if (!s.valid) continue;
        shapes_.push_back(s);
        slots_.push_back(static_cast<int>(i));
        slotBoxes_.push_back(s.bounds);  // compact copy: the broad phase reads only these
    }
    nextContacts_.clear();
    // Entry indices have 24 bits; sixteen million colliders is far beyond any scene we make.
    constexpr size_t kMaxShapes = size_t{1} << kIndexBits;
    if (shapes_.size() > kMaxShapes) {
        shapes_.resize(kMaxShapes);
        slots_.resize(kMaxShapes);
    }
    const size_t n = shapes_.size();
    if (n < 2) return;

    auto consider = [&](size_t i, size_t j) {
        if (!shapes_[i].trigger && !shapes_[j].trigger) return;
        if (!shapesOverlap(shapes_[i], shapes_[j])) return;
        Contact k;
        k.a = slots_[i];
        k.b = slots_[j];
        if (k.a > k.b) std::swap(k.a, k.b);
        k.genA = proxies_[k.a].generation;
        k.genB = proxies_[k.b].generation;
        nextContacts_.push_back(k);
    };

    // The world is a flat city, so the grid is over the ground (x, z); height is left to the
    // bounds test. Cells are twice the mean footprint, so a collider lies in one to four cells.
    double sum = 0;
    for (const Aabb& b : slotBoxes_) {
        vec3 e = b.max - b.min;
        sum += std::max(e.x, e.z);
    }
    const float cell = std::max(2 * static_cast<float>(sum / static_cast<double>(n)), 1e-3f);
    const float inv = 1 / cell;
    constexpr int kBigSpan = 4;  // cells per side beyond which a collider is tested against all
    auto cellOf = [inv](float v) {
        // Clamped so far-away or huge colliders cannot overflow the cell index.
        return static_cast<int>(std::clamp(std::floor(v * inv), -524288.f, 524287.f));
    };

    // Colliders in grid order: the broad phase works on compact copies of their bounds in that
    // order, so neighbours in space are neighbours in memory.
    items_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        vec3 c = (slotBoxes_[i].min + slotBoxes_[i].max) * 0.5f;
        items_[i] = {mortonKey(cellOf(c.x), cellOf(c.z)) << kIndexBits | i};
    }
    radixSort(items_, scratch_);
    order_.resize(n);
    boxes_.resize(n);
    triggers_.resize(n);
    for (size_t k = 0; k < n; ++k) {
        int i = items_[k].shape();
        order_[k] = i;
        boxes_[k] = slotBoxes_[i];
        triggers_[k] = shapes_[i].trigger;
    }
    auto pair = [&](int k1, int k2) {
        if (!triggers_[k1] && !triggers_[k2]) return;
        int i = order_[k1], j = order_[k2];
        consider(static_cast<size_t>(std::min(i, j)), static_cast<size_t>(std::max(i, j)));
    };

    ranges_.resize(n);
    big_.clear();
    isBig_.assign(n, 0);
    items_.clear();
    for (size_t k = 0; k < n; ++k) {
        const Aabb& b = boxes_[k];
        CellRange& r = ranges_[k];
        r.x0 = cellOf(b.min.x);
        r.z0 = cellOf(b.min.z);
        r.x1 = cellOf(b.max.x);
        r.z1 = cellOf(b.max.z);
        if (r.x1 - r.x0 >= kBigSpan || r.z1 - r.z0 >= kBigSpan) {
            isBig_[k] = 1;
            big_.push_back(static_cast<int>(k));
            continue;
        }
        for (int x = r.x0; x <= r.x1; ++x)
            for (int z = r.z0; z <= r.z1; ++z) items_.push_back({mortonKey(x, z) << kIndexBits | k});
    }
    radixSort(items_, scratch_);
    // Pairs within each cell. A pair sharing several cells is taken only in the cell holding the
    // low corner of their overlap, so it is found once without a visited set.
    const size_t m = items_.size();
    for (size_t begin = 0; begin < m;) {
        size_t end = begin + 1;
        while (end < m && items_[end].key() == items_[begin].key()) ++end;
        const uint64_t key = items_[begin].key();
        for (size_t p = begin; p < end; ++p) {
            const int ip = items_[p].shape();
            const Aabb& a = boxes_[ip];
            for (size_t q = p + 1; q < end; ++q) {
                const int iq = items_[q].shape();
                const Aabb& b = boxes_[iq];
                if (a.max.x < b.min.x || b.max.x < a.min.x || a.max.z < b.min.z || b.max.z < a.min.z ||
                    a.max.y < b.min.y || b.max.y < a.min.y)
                    continue;
                int cx = std::max(ranges_[ip].x0, ranges_[iq].x0);
                int cz = std::max(ranges_[ip].z0, ranges_[iq].z0);
                if (mortonKey(cx, cz) != key) continue;
                pair(ip, iq);
            }
        }
        begin = end;
    }
    for (int b : big_)
        for (int k = 0; k < static_cast<int>(n); ++k) {
            if (k == b || (isBig_[k] && k < b)) continue;
            pair(b, k);
        }
    std::sort(nextContacts_.begin(), nextContacts_.end());
}

void PhysicsWorld::step() {
    if (stepping_) return;
    stepping_ = true;
    findPairs();

    // Compare with the contacts of the last step; both lists are sorted.
    events_.clear();
    size_t i = 0, j = 0;
    while (i < contacts_.size() || j < nextContacts_.size()) {
        if (j == nextContacts_.size() || (i < contacts_.size() && contacts_[i] < nextContacts_[j])) {
            events_.push_back({EventKind::Exit, contacts_[i++]});
        } else if (i == contacts_.size() || nextContacts_[j] < contacts_[i]) {
            events_.push_back({EventKind::Enter, nextContacts_[j++]});
        } else {
            events_.push_back({EventKind::Stay, nextContacts_[j]});
            ++i;
            ++j;
        }
    }
    contacts_.swap(nextContacts_);
    // Only slots named by a contact have a count to clear.
    for (const Contact& k : nextContacts_) proxies_[k.a].contacts = proxies_[k.b].contacts = 0;
    for (const Contact& k : contacts_) {
        ++proxies_[k.a].contacts;
        ++proxies_[k.b].contacts;
    }

    // Handed out after the step, so handlers may add, remove or move colliders freely; an event
    // whose collider has left since is dropped (its exit was sent when it left).
    std::vector<Event> events;
    events.swap(events_);
    for (const Event& ev : events) {
        if (!live(ev.pair.a, ev.pair.genA) || !live(ev.pair.b, ev.pair.genB)) continue;
        deliver(ev.kind, *proxies_[ev.pair.a].collider, *proxies_[ev.pair.b].collider);
        if (!live(ev.pair.a, ev.pair.genA) || !live(ev.pair.b, ev.pair.genB)) continue;
        deliver(ev.kind, *proxies_[ev.pair.b].collider, *proxies_[ev.pair.a].collider);
    }
    events.clear();
    events_.swap(events);
    stepping_ = false;
}

void PhysicsWorld::deliver(EventKind kind, Collider& receiver, Collider& other) {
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
    for (size_t i = 0; i < n; ++i) targets[i] = obj.components()[i].get();
    for (size_t i = 0; i < n; ++i) {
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

template <class DistFn>
std::optional<RaycastHit> PhysicsWorld::cast(const Ray& ray, float maxDistance, float radius, DistFn&& dist) const {
    std::optional<RaycastHit> best;
    if (!finite(ray.origin) || !finite(ray.direction) || glm::dot(ray.direction, ray.direction) < 1e-12f)
        return best;
    Ray r{ray.origin, glm::normalize(ray.direction)};
    float limit = std::isnan(maxDistance) ? 0.f : maxDistance;
    for (const Proxy& p : proxies_) {
        if (!p.collider || !p.life) continue;
        Shape s = shapeOf(*p.collider, p.sphere);
        if (!s.valid) continue;
        RaycastHit hit;
        if (!dist(r, s, radius, hit)) continue;
        if (hit.distance > limit || (best && hit.distance >= best->distance)) continue;
        hit.collider = p.collider;
        best = hit;
    }
    return best;
}

namespace {

// Entry distance of a ray into an oriented box grown by `grow`; false when missed or when the
// ray starts inside. `axisOut` and `signOut` name the face entered.
bool rayBox(const Ray& r, vec3 c, const vec3 axis[3], vec3 half, float& tEnter, int& axisOut, float& signOut) {
    float t0 = -std::numeric_limits<float>::infinity(), t1 = std::numeric_limits<float>::infinity();
    vec3 d = r.origin - c;
    bool inside = true;
    axisOut = 0;
    signOut = 1;
    for (int i = 0; i < 3; ++i) {
        float o = glm::dot(d, axis[i]);
        float v = glm::dot(r.direction, axis[i]);
        if (std::abs(o) > half[i]) inside = false;
        if (std::abs(v) < 1e-9f) {
            if (std::abs(o) > half[i]) return false;
            continue;
        }
        float a = (-half[i] - o) / v, b = (half[i] - o) / v;
        float sign = -1;
        if (a > b) {
            std::swap(a, b);
            sign = 1;
        }
        if (a > t0) {
            t0 = a;
            axisOut = i;
            signOut = sign;
        }
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    if (inside || t1 < 0 || t0 < 0) return false;
    tEnter = t0;
    return true;
}

bool raySphere(const Ray& r, vec3 c, float radius, float& t) {
    vec3 m = r.origin - c;
    float cc = glm::dot(m, m) - radius * radius;
    if (cc <= 0) return false;  // starts inside
    float b = glm::dot(m, r.direction);
    if (b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t >= 0;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(const Ray& ray, float maxDistance) const {
    return cast(ray, maxDistance, 0.f, [](const Ray& r, const Shape& s, float, RaycastHit& hit) {
        float t;
        if (s.sphere) {
            if (!raySphere(r, s.c, s.radius, t)) return false;
            hit.point = r.origin + r.direction * t;
            vec3 n = hit.point - s.c;
            hit.normal = glm::dot(n, n) > 0 ? glm::normalize(n) : -r.direction;
        } else {
            int axis;
            float sign;
            if (!rayBox(r, s.c, s.axis, s.half, t, axis, sign)) return false;
            hit.point = r.origin + r.direction * t;
            hit.normal = s.axis[axis] * sign;
        }
        hit.distance = t;
        return true;
    });
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(const Ray& ray, float radius, float maxDistance) const {
    if (!std::isfinite(radius) || radius < 0) return std::nullopt;
    return cast(ray, maxDistance, radius, [](const Ray& r, const Shape& s, float rad, RaycastHit& hit) {
        float t;
        if (s.sphere) {
            if (!raySphere(r, s.c, s.radius + rad, t)) return false;
            vec3 centre = r.origin + r.direction * t;
            vec3 n = centre - s.c;
            hit.normal = glm::dot(n, n) > 0 ? glm::normalize(n) : -r.direction;
            hit.point = s.c + hit.normal * s.radius;
            hit.distance = t;
            return true;
        }
        auto gap = [&](float at, vec3& closest) {
            vec3 centre = r.origin + r.direction * at;
            closest = closestOnBox(s.c, s.axis, s.half, centre);
            return glm::length(centre - closest) - rad;
        };
        vec3 q;
        if (gap(0, q) <= 0) return false;  // overlapping at the start
        int axis;
        float sign;
        // The grown box holds the rounded one, so its entry is a safe place to start.
        if (!rayBox(r, s.c, s.axis, s.half + vec3(rad), t, axis, sign)) return false;
        // Conservative advancement: the gap shrinks at most as fast as the sphere moves.
        for (int it = 0; it < 64; ++it) {
            float g = gap(t, q);
            if (g < 1e-4f) {
                vec3 centre = r.origin + r.direction * t;
                vec3 n = centre - q;
                hit.normal = glm::dot(n, n) > 0 ? glm::normalize(n) : -r.direction;
                hit.point = q;
                hit.distance = t;
                return true;
            }
            t += g;
            // Past the far side of the grown box: missed the rounded corner.
            vec3 local = r.origin + r.direction * t - s.c;
            bool out = false;
            for (int i = 0; i < 3; ++i)
                if (std::abs(glm::dot(local, s.axis[i])) > s.half[i] + rad + 1e-3f) out = true;
            if (out && glm::dot(local, r.direction) > 0) return false;
        }
        return false;
    });
}
