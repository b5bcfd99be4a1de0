#include "platform/scene/PhysicsWorld.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace {

// A root's pose is its local one; a child's is worked out through its parents.
struct Pose {
    vec3 pos, scale;
    quat rot;
};
Pose poseOf(const GameObject& obj) {
    Pose p;
    obj.worldPose(p.pos, p.rot, p.scale);
    return p;
}

uint8_t hookOf(ContactEventKind kind) {
    return kind == ContactEventKind::Begin  ? kHookTriggerEnter
           : kind == ContactEventKind::Stay ? kHookTriggerStay
                                            : kHookTriggerExit;
}

}  // namespace

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() {
    // Colliders kept alive past this world (objects kept across a scene load) must not point here.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (Collider* c = entries_[i].collider; c && lives_[i]) {
            if (entries_[i].settled) c->gameObject().removeWatcher(*this, static_cast<int>(i));
            c->world_ = nullptr;
            c->proxy = -1;
        }
}

void PhysicsWorld::add(Collider& c) {
    if (c.world_ == this) return;
    if (c.world_) c.world_->remove(c);
    // Its shape fields may still be set after it joins: they are taken again at the next step.
    const Pose p = poseOf(c.gameObject());
    const ShapeId id = space_.create(c.shapeDef(), p.pos, p.rot, p.scale);
    const size_t slot = id.index;
    if (slot >= entries_.size()) {
        entries_.resize(slot + 1);
        lives_.resize(slot + 1);
    }
    Entry& e = entries_[slot];
    e = Entry{};
    e.collider = &c;
    e.shape = id;
    e.listens = c.gameObject().componentHooks();
    lives_[slot] = Ref<Collider>(c);
    space_.setReportsStay(id, e.listens & kHookTriggerStay);
    c.world_ = this;
    c.proxy = static_cast<int>(slot);
    e.pending = true;
    pending_.push_back(static_cast<int>(slot));
}

void PhysicsWorld::showPending() const {
    for (int slot : pending_) {
        const Entry& e = entries_[slot];
        if (!e.pending || !e.collider || !lives_[slot]) continue;
        const Pose p = poseOf(e.collider->gameObject());
        space_.setShape(e.shape, e.collider->shapeDef(), p.pos, p.rot, p.scale);
    }
}

void PhysicsWorld::settlePending() {
    for (int slot : pending_) {
        Entry& e = entries_[slot];
        if (!e.pending || !e.collider || !lives_[slot]) continue;
        const Pose p = poseOf(e.collider->gameObject());
        space_.setShape(e.shape, e.collider->shapeDef(), p.pos, p.rot, p.scale);
        e.pending = false;
        e.settled = true;
        // From here on its moves are told as they happen.
        e.collider->gameObject().addWatcher(*this, slot);
    }
    pending_.clear();
}

void PhysicsWorld::fieldsChanged(const Collider& c) {
    if (c.world_ != this || c.proxy < 0) return;
    const Entry& e = entries_[c.proxy];
    if (!e.settled) return;  // taken at the first step
    const Pose p = poseOf(c.gameObject());
    space_.setShape(e.shape, c.shapeDef(), p.pos, p.rot, p.scale);
}

void PhysicsWorld::objectMoved(GameObject& obj, int slot) {
    // Only settled colliders watch their objects, and they leave the watch with their shape.
    // A root square to the world, the common mover, is filed here without a call.
    const auto index = static_cast<uint32_t>(slot);
    if (obj.parent() || !shapes::isSquare(obj.localRotation())) return otherMoved(obj, index);
    space_.moveSquareAt(index, obj.localPosition(), obj.localScale());
}

void PhysicsWorld::otherMoved(GameObject& obj, uint32_t slot) {
    const Pose p = poseOf(obj);
    space_.moveAt(slot, p.pos, p.rot, p.scale);
}

void PhysicsWorld::refreshListeners(const Collider& c) {
    if (c.world_ != this || c.proxy < 0) return;
    Entry& e = entries_[c.proxy];
    e.listens = c.gameObject().componentHooks();
    space_.setReportsStay(e.shape, e.listens & kHookTriggerStay);
}

void PhysicsWorld::release(Collider& c) {
    const int slot = c.proxy;
    Entry& e = entries_[slot];
    space_.destroy(e.shape);
    if (lives_[slot] && e.settled) c.gameObject().removeWatcher(*this, slot);
    c.world_ = nullptr;
    c.proxy = -1;
    e = Entry{};
    lives_[slot].reset();
}

void PhysicsWorld::remove(Collider& c) {
    if (c.world_ != this || c.proxy < 0) return;
    // Partners to tell, gathered first: their handlers may change the contacts.
    std::vector<ShapeId> partners;
    space_.contactsOf(entries_[c.proxy].shape, partners);
    std::vector<std::pair<Ref<Collider>, ShapeId>> refs;
    refs.reserve(partners.size());
    for (ShapeId id : partners) refs.emplace_back(lives_[id.index], id);
    release(c);
    Scene* scene = c.gameObject().scene();
    if (scene && scene->unloading()) return;
    for (auto& [ref, id] : refs) {
        Collider* o = ref.get();
        if (!o || o->world_ != this || owner(id) != o) continue;
        deliver(ContactEventKind::End, *o, c);
    }
}

void PhysicsWorld::forget(Collider& c) {
    if (c.world_ == this && c.proxy >= 0) release(c);
}

void PhysicsWorld::adoptFrom(GameObject& keptRoot) {
    for (auto& comp : keptRoot.components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->isActiveAndEnabled()) add(*c);
    for (auto& ch : keptRoot.children()) adoptFrom(*ch);
}

bool PhysicsWorld::overlap(const Collider& a, const Collider& b) {
    WorldShape sa, sb;
    const Pose pa = poseOf(a.gameObject()), pb = poseOf(b.gameObject());
    const ShapeDef da = a.shapeDef(), db = b.shapeDef();
    shapes::computeAt(shapes::localOf(da), da.kind == ShapeKind::Sphere, pa.pos, pa.rot, pa.scale, sa);
    shapes::computeAt(shapes::localOf(db), db.kind == ShapeKind::Sphere, pb.pos, pb.rot, pb.scale, sb);
    return shapes::overlap(sa, sb);
}

void PhysicsWorld::step() {
    if (stepping_) return;
    stepping_ = true;
    // Joined since the last step: their shape fields are final now.
    settlePending();
    space_.step();

    // Handed out after the step, so handlers may add, remove or move colliders freely; an event
    // whose collider has left since is dropped (its exit was sent when it left). Objects whose
    // components take no such event are passed over without being touched.
    events_.assign(space_.events().begin(), space_.events().end());
    for (const ContactEvent& ev : events_) {
        const uint8_t bit = hookOf(ev.kind);
        if (!((entries_[ev.a.index].listens | entries_[ev.b.index].listens) & bit)) continue;
        Collider* a = owner(ev.a);
        Collider* b = owner(ev.b);
        if (!a || !b) continue;
        if (entries_[ev.a.index].listens & bit) deliver(ev.kind, *a, *b);
        a = owner(ev.a);
        b = owner(ev.b);
        if (!a || !b) continue;
        if (entries_[ev.b.index].listens & bit) deliver(ev.kind, *b, *a);
    }
    events_.clear();
    stepping_ = false;
}

void PhysicsWorld::deliver(ContactEventKind kind, Collider& receiver, Collider& other) {
    const uint8_t bit = hookOf(kind);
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
            case ContactEventKind::Begin: c->onTriggerEnter(*o); break;
            case ContactEventKind::Stay: c->onTriggerStay(*o); break;
            case ContactEventKind::End: c->onTriggerExit(*o); break;
        }
    }
}

std::optional<RaycastHit> PhysicsWorld::hitOf(const std::optional<ShapeHit>& h) const {
    if (!h) return std::nullopt;
    return RaycastHit{owner(h->shape), h->point, h->normal, h->distance};
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Ray& ray, float maxDistance) const {
    showPending();
    return hitOf(space_.raycast(ray, maxDistance));
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(const Ray& ray, float radius, float maxDistance) const {
    showPending();
    return hitOf(space_.sphereCast(ray, radius, maxDistance));
}
