/*
 * Owns one scene's object tree and drives its components. The run methods walk a flat component
 * list, apart from the tree, and call the hooks of each frame step. Destruction has two stages:
 * destroy marks and queues, then flushDestroyed runs the closing hooks and frees the memory.
 * Physics and navigation worlds belong to the scene as well; onLoaded builds the mesh that
 * runNavigation depends on.
 */
#include "platform/Scene.h"

#include <algorithm>
#include <functional>

#include "platform/Engine.h"
#include "platform/NavMeshAgent.h"
#include "platform/NavWorld.h"
#include "platform/physics/PhysicsWorld.h"

Scene::Scene(Engine& engine, int buildIndex, std::string name)
    : engine_(engine),
      buildIndex_(buildIndex),
      name_(std::move(name)),
      physics_(std::make_unique<PhysicsWorld>()),
      nav_(std::make_unique<NavWorld>()) {}

Scene::~Scene() {
    unloading_ = true;
    // Unloading: every live component is disabled and destroyed, as at a destruction.
    for (auto& r : roots_) tearDown(*r);
    roots_.clear();
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
    if (parent) return parent->createChild(std::move(name));
    return adoptRoot(std::make_unique<GameObject>(std::move(name)));
}

GameObject& Scene::adoptRoot(std::unique_ptr<GameObject> root) {
    GameObject& ref = *root;
    ref.parent_ = nullptr;
    roots_.push_back(std::move(root));
    // The scene is set before activation, because onEnable hooks such as NavMeshAgent's use
    // scene().
    ref.setScene(this);
    ref.activeInHierarchy_ = false;
    ref.refreshActive(true);
    return ref;
}

// Takes in a root kept from another scene. Unlike adoptRoot it leaves the active state alone, so
// the object carries on as it was.
void Scene::adoptKept(std::unique_ptr<GameObject> root) {
    GameObject& ref = *root;
    roots_.push_back(std::move(root));
    ref.setScene(this);
    physics_->adoptFrom(ref);
}

// Hands over ownership of the persistent roots. Their whole subtrees are unregistered first, or
// this scene's list would keep pointers to objects it no longer owns. Only roots are tested, so a
// persistent child of an ordinary root stays behind.
std::vector<std::unique_ptr<GameObject>> Scene::takePersistentRoots() {
    std::vector<std::unique_ptr<GameObject>> out;
    for (auto it = roots_.begin(); it != roots_.end();) {
        if ((*it)->persistent() && !(*it)->destroying()) {
            for (auto& c : (*it)->components_) unregisterComponent(c.get());
            std::function<void(GameObject&)> unreg = [&](GameObject& o) {
                for (auto& ch : o.children_) {
                    for (auto& c : ch->components_) unregisterComponent(c.get());
                    unreg(*ch);
                }
            };
            unreg(**it);
            out.push_back(std::move(*it));
            it = roots_.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

namespace {
// Depth first, parent before children. An inactive or doomed object hides its whole subtree from
// the search.
template <class Pred>
GameObject* findFirst(const std::vector<std::unique_ptr<GameObject>>& list, Pred&& pred) {
    for (auto& o : list) {
        if (!o->activeInHierarchy() || o->destroying()) continue;
        if (pred(*o)) return o.get();
        if (auto* f = findFirst(o->children(), pred)) return f;
    }
    return nullptr;
}
template <class Pred>
void findEvery(const std::vector<std::unique_ptr<GameObject>>& list, Pred&& pred, std::vector<GameObject*>& out) {
    for (auto& o : list) {
        if (!o->activeInHierarchy() || o->destroying()) continue;
        if (pred(*o)) out.push_back(o.get());
        findEvery(o->children(), pred, out);
    }
}
}  // namespace

// For "/A/B/C" it takes a root named "A" and asks it for "B/C". Roots may share a name, so a
// failed child lookup moves on to the next "A". A root's active state is not checked here; find
// tests the result.
GameObject* Scene::findPath(const std::string& path) const {
    std::string p = path;
    if (!p.empty() && p[0] == '/') p.erase(0, 1);
    size_t slash = p.find('/');
    std::string head = p.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != head || r->destroying()) continue;
        if (slash == std::string::npos) return r.get();
        if (auto* f = r->findChild(p.substr(slash + 1))) return f;
    }
    return nullptr;
}

GameObject* Scene::find(const std::string& nameOrPath) const {
    if (!nameOrPath.empty() && nameOrPath[0] == '/') {
        GameObject* o = findPath(nameOrPath);
        return o && o->activeInHierarchy() ? o : nullptr;
    }
    // Without a leading slash the whole text is compared as a name, so "A/B" is not treated as a
    // path.
    return findFirst(roots_, [&](const GameObject& o) { return o.name() == nameOrPath; });
}

GameObject* Scene::findWithTag(const std::string& tag) const {
    return findFirst(roots_, [&](const GameObject& o) { return o.tag() == tag; });
}

std::vector<GameObject*> Scene::findAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    findEvery(roots_, [&](const GameObject& o) { return o.tag() == tag; }, out);
    return out;
}

// The object stays valid until the flush, and a repeated call does nothing. Its components are not
// marked here, so they can still get updates until then.
void Scene::destroy(GameObject& obj) {
    if (obj.destroying_) return;
    obj.destroying_ = true;
    doomedObjects_.emplace_back(&obj);
}

void Scene::destroy(Component& c) {
    if (c.destroying_) return;
    // From now on lookups no longer see it and it gets no more calls; it goes at the flush.
    c.destroying_ = true;
    // Queued as a weak handle, which reads as empty if the component goes first.
    doomedComponents_.emplace_back(&c);
}

// Counts inactive and doomed objects too.
size_t Scene::objectCount() const {
    size_t n = 0;
    std::function<void(const GameObject&)> count = [&](const GameObject& o) {
        ++n;
        for (auto& c : o.children()) count(*c);
    };
    for (auto& r : roots_) count(*r);
    return n;
}

void Scene::unregisterComponent(Component* c) {
    // Walk from the back: recent components are the likeliest to go.
    for (size_t i = components_.size(); i-- > 0;)
        if (components_[i] == c) {
            // A null is left in place, since erasing would shift the entries under a running walk.
            components_[i] = nullptr;
            ++nulls_;
            return;
        }
}

void Scene::compact() {
    if (nulls_ == 0) return;
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
    nulls_ = 0;
}

// Walks by index and rereads the list at each step, because a hook may add components and so move
// the storage.
template <class F>
void Scene::forLive(F&& f) {
    // Components added during the walk wait for the next step.
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->live_ && !c->destroying_) f(*c);
    }
}

void Scene::runStarts() {
    forLive([](Component& c) {
        if (!c.started_) {
            // Set before the call, so a component is started once. The update steps test the flag,
            // which keeps them from running ahead of start.
            c.started_ = true;
            c.start();
        }
    });
}

void Scene::runFixedUpdate() {
    forLive([](Component& c) {
        if (c.started_) c.fixedUpdate();
    });
}

void Scene::runUpdate(float dt) {
    forLive([dt](Component& c) {
        if (c.started_) c.update(dt);
    });
}

void Scene::runRoutines() {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        // Tests the owner's active state and not live_, so routines go on for a component that is
        // not live while its object is active.
        if (c && !c->routines_.empty() && c->owner_->activeInHierarchy()) c->runRoutines();
    }
}

void Scene::runLateUpdate() {
    forLive([](Component& c) {
        if (c.started_) c.lateUpdate();
    });
}

// Runs the closing hooks of a subtree, children first, and frees nothing. gone_ lets each
// component through once, even if it is reached again later. onDisable is kept for live components
// and onDestroy for those that were awoken.
void Scene::tearDown(GameObject& obj) {
    obj.destroying_ = true;
    for (auto& ch : obj.children_) tearDown(*ch);
    for (auto& c : obj.components_) {
        if (c->gone_) continue;
        c->gone_ = true;
        c->stopAllRoutines();
        if (c->live_) {
            c->live_ = false;
            c->onDisable();
        }
        if (c->awoken_) c->onDestroy();
        c->destroying_ = true;
    }
}

void Scene::flushDestroyed() {
    // Single components first; their objects may be going too.
    auto comps = std::move(doomedComponents_);
    // The queue is taken once: a component queued by the hooks below waits for the next flush,
    // unless its object goes in this one.
    doomedComponents_.clear();
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c || c->gone_) continue;
        c->gone_ = true;
        c->stopAllRoutines();
        if (c->live_) {
            c->live_ = false;
            c->onDisable();
        }
        if (c->awoken_) c->onDestroy();
        GameObject& owner = *c->owner_;
        // Must come before the erase, which frees the component and would leave a dangling pointer
        // in the list.
        unregisterComponent(c);
        auto& list = owner.components_;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == c) {
                list.erase(it);
                break;
            }
    }
    // Objects: hooks may queue more destruction, which is taken in the same flush.
    while (!doomedObjects_.empty()) {
        auto objs = std::move(doomedObjects_);
        doomedObjects_.clear();
        for (auto& ref : objs) {
            GameObject* o = ref.get();
            if (!o) continue;  // already gone with an ancestor
            tearDown(*o);
            // The owning pointer sits in the parent's list or, for a root, in roots_; erasing it
            // frees the whole subtree.
            auto& list = o->parent_ ? o->parent_->children_ : roots_;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->get() == o) {
                    list.erase(it);
                    break;
                }
        }
    }
    // The walks of this frame are over, so the null slots can be dropped.
    compact();
}

void Scene::onLoaded() {
    std::vector<std::pair<vec3, vec3>> boxes;
    for (NavSurface* s : findObjectsOfType<NavSurface>()) {
        const GameObject& o = s->gameObject();
        // World bounds of the (possibly turned) box; walkable ground is authored level.
        vec3 half = s->size * o.lossyScale() * 0.5f;
        vec3 lo(1e30f), hi(-1e30f);
        // The three bits of i choose the signs, giving all eight corners: i = 5 is +x, -y, +z. A
        // box 10 wide and 2 deep, turned 90 degrees about y, gets bounds 2 wide and 10 deep.
        for (int i = 0; i < 8; ++i) {
            vec3 corner{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
            vec3 w = o.position() + o.rotation() * corner;
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        // Stored as centre and full size: bounds from 0 to 10 give centre 5 and size 10.
        boxes.emplace_back((lo + hi) * 0.5f, hi - lo);
    }
    if (boxes.empty()) return;
    std::string error;
    if (!nav_->buildFromBoxes(boxes, NavWorld::Settings{}, error))
        engine_.log().error("Navigation mesh of scene '" + name_ + "' was not built: " + error);
}

void Scene::removeNavAgent(NavMeshAgent* a) {
    for (size_t i = 0; i < agents_.size(); ++i)
        if (agents_[i] == a) {
            // The last agent fills the gap, so the list does not keep its order.
            agents_[i] = agents_.back();
            agents_.pop_back();
            return;
        }
}

void Scene::runNavigation(float dt) {
    if (agents_.empty() || !nav_->ready()) return;
    auto list = agents_;  // a sync may not change the list, but hooks elsewhere might
    // All agents hand over speed and target before the single crowd step, so that it works on this
    // frame's values.
    for (NavMeshAgent* a : list) a->syncToCrowd();
    nav_->update(dt);
    for (NavMeshAgent* a : list) a->syncFromCrowd();
}
